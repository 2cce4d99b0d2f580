// The extension table: each data file ending selects one file type. Its rows
// are the file types that the families register for the program
// (formats/FAMILY/FAMILY_registration.h, for each family RFRETUNE_FAMILIES
// names), in the order of their numbers.
#ifndef RFRETUNE_APP_EXTENSION_TABLE_H_
#define RFRETUNE_APP_EXTENSION_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/core/file_type.h"

namespace rfretune {

// The format number of a name whose ending is in no row of the table.
constexpr int kNotFoundFormatNumber = 6;

// The last three characters of the name (the whole name when shorter), with
// a to z upper-cased. No point is needed: "RADIO900" gives "900".
std::string ExtensionKey(std::string_view data_file_name);

// 1 to 9: the row of the key, or kNotFoundFormatNumber.
int FormatNumber(std::string_view extension_key);

// The row of a format number; none for 6 and anything else.
const FileType* FileTypeFor(int format_number);

// The row a name's ending selects; none for an unknown ending.
const FileType* FileTypeOfName(std::string_view data_file_name);

// The row a name's ending selects when it has the part the caller needs
// (`&FileType::lister`, `&FileType::store`, ...); none for an unknown ending
// or a row without that part, which is the run's cue for the name's
// refusal (RefusalLines).
template <typename Part>
const FileType* FileTypeOfNameWith(std::string_view data_file_name, Part FileType::*part) {
  const FileType* type = FileTypeOfName(data_file_name);
  return type != nullptr && type->*part != nullptr ? type : nullptr;
}

// The endings that take a plan, in the table's order: ".910, .DAT and .810".
std::string PlanEndings();

// "File NAME not found", the name upper-cased: what a name whose ending is
// in no row gets.
std::string NotFoundText(std::string_view data_file_name);

// What a name gets when its type does not take the file: NotFoundText for
// an ending in no row, else the row's refusal lines.
std::vector<std::string> RefusalLines(std::string_view data_file_name);

// The endings the table serves, for the usage text.
std::string KnownEndings();

}  // namespace rfretune

#endif  // RFRETUNE_APP_EXTENSION_TABLE_H_
