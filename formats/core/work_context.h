// What the work of a run that changes a file is given: the console, the
// file's bytes in an image, the run's count of changes, and the step that
// makes the image durable in the file. The batch, the editor and a plan are
// all done this way (app/changing_run.h); none of them touches the file.
#ifndef RFRETUNE_FORMATS_CORE_WORK_CONTEXT_H_
#define RFRETUNE_FORMATS_CORE_WORK_CONTEXT_H_

#include <functional>
#include <string>

#include "io/byte_image.h"
#include "io/console.h"

namespace rfretune {

struct WorkContext {
  Console& console;
  // The file as the run read it; the work changes it in place.
  ByteImage& image;
  // Changes made during the run; never reset.
  float& change_count;
  // Writes what the image holds that the file does not and makes it
  // durable; false when that failed (the run holds the error, and the work
  // ends). What the image holds when the work returns is committed then.
  std::function<bool()> commit;
  // Hears a line for standard error, outside the dialogue.
  std::function<void(const std::string&)> notice = {};
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_WORK_CONTEXT_H_
