// One type of data file as a family registers it for the program: what the
// extension table holds for it.
#ifndef RFRETUNE_FORMATS_CORE_FILE_TYPE_H_
#define RFRETUNE_FORMATS_CORE_FILE_TYPE_H_

#include <span>
#include <string_view>

#include "formats/core/byte_source.h"
#include "formats/core/handler.h"
#include "formats/core/listing.h"

namespace rfretune {

// The batch made in an image of a file's bytes: the walk and the rules the
// type's handler runs on the file itself. False, and nothing changed, for a
// file the handler would refuse as not supported.
using ImageBatch = bool (*)(ByteImage& image);

struct FileType {
  // The last three characters of a name, upper case: "910", "DAT".
  std::string_view ending;
  // The number users and earlier versions know the type by. The numbers do
  // not follow the endings, and 6 belongs to no type: it is the fallback.
  int number = 0;
  // The radio, or radios, whose files these are: "TK-941".
  std::string_view type_name;
  Handler handler = nullptr;
  // What --list and --dry-run read the file with; none for a withdrawn type.
  Lister lister = nullptr;
  // How a plan sets its values; none for a type that takes no plan (its
  // frequencies are not stored as frequencies).
  FrequencyStore store = nullptr;
  // The batch over a file's bytes, for a preview and the page; none for a
  // withdrawn type.
  ImageBatch batch = nullptr;
  // The lines the type's handler prints when it does not take a file: the
  // notice of a withdrawn type, or what a file it does not support gets.
  std::span<const std::string_view> refusal = {};
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_FILE_TYPE_H_
