// Spotedit for .DAT files, receive and transmit frequencies: the family's
// hooks of the shared frame.
#ifndef RFRETUNE_FORMATS_DAT_DAT_EDITOR_H_
#define RFRETUNE_FORMATS_DAT_DAT_EDITOR_H_

#include <optional>

#include "formats/core/spotedit_frame.h"
#include "formats/dat/dat_layout.h"
#include "io/console.h"
#include "io/data_file.h"

namespace rfretune {

// Runs the editor on the open file until the user gives 0 as the system
// number (or the input ends), then prints its report line. Every accepted
// frequency is written and made durable before the next screen and adds 1
// to `change_count`; when that fails the editor stops at once and returns
// the error.
// A store that also changed another system's header (systems that overlap
// in the file) is told to `notice`, outside the dialogue.
std::optional<FileError> DatSpotedit(Console& console, DataFile& file,
                                     const DatVariantDescription& variant, float& change_count,
                                     SpoteditNotice notice = {});

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_EDITOR_H_
