// One type of data file as a family registers it for the program: what the
// extension table holds for it.
#ifndef RFRETUNE_FORMATS_CORE_FILE_TYPE_H_
#define RFRETUNE_FORMATS_CORE_FILE_TYPE_H_

#include <string_view>

#include "formats/core/handler.h"
#include "formats/core/listing.h"

namespace rfretune {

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
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_FILE_TYPE_H_
