// One type of data file as a family registers it for the program: a row
// of data and pure functions over a file's image. Nothing here opens a
// file: the program's run reads the file into an image, hands the image to
// these functions, and writes back what they changed (app/changing_run.h).
//
// A family registers its rows for the program in
// formats/<family>/<family>_registration.h, which defines
//
//   inline constexpr FileType k<Family>FileTypes[] = {...};
//
// <family> being the family's folder as RFRETUNE_FAMILIES (the top
// CMakeLists.txt) names it, and <Family> the same with its first letter
// upper-cased (kpg25d: kKpg25dFileTypes). The build writes these names into
// the extension table from that list, and checks each with IsFamilyFileTypes.
#ifndef RFRETUNE_FORMATS_CORE_FILE_TYPE_H_
#define RFRETUNE_FORMATS_CORE_FILE_TYPE_H_

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "formats/core/change_report.h"
#include "formats/core/field.h"
#include "formats/core/listing.h"
#include "formats/core/spotedit_frame.h"
#include "io/byte_image.h"

namespace rfretune {

// What a run of the type prints for a file it takes, once the file is
// read: its processing line ("" for none) and the form of the batch's
// closing report.
struct RunForm {
  std::string_view processing_line;
  ReportForm report;
};

// The form of a file's run; nothing for a file the type does not support,
// which gets the row's refusal lines and is left as it is.
using RunFormOf = const RunForm* (*)(const ByteImage& image);

// The batch made in an image of a file's bytes: returns the number of
// changes the type counts (0 for a type that counts none). Nothing, and
// nothing changed, for a file the type does not support.
using ImageBatch = std::optional<int> (*)(ByteImage& image);

struct FileType {
  // The last three characters of a name, upper case: "910", "DAT".
  std::string_view ending;
  // The number users and earlier versions know the type by. The numbers do
  // not follow the endings, and 6 belongs to no type: it is the fallback.
  int number = 0;
  // The radio, or radios, whose files these are: "TK-941".
  std::string_view type_name;
  // The line a run prints before it opens the file; "" where the line
  // depends on what the file holds (RunForm gives it then).
  std::string_view processing_line = {};
  // What a run prints for the file; none for a withdrawn type, whose run
  // prints its refusal lines and never opens the file.
  RunFormOf form = nullptr;
  // The batch; none for a withdrawn type.
  ImageBatch batch = nullptr;
  // What --list and --dry-run read the file with; none for a withdrawn type.
  Lister lister = nullptr;
  // How a plan sets its values; none for a type that takes no plan (its
  // frequencies are not stored as frequencies).
  FrequencyStore store = nullptr;
  // The Spotedit editor, offered before the batch; none for a type without.
  Editor editor = nullptr;
  // The lines printed when the type does not take a file: the notice of a
  // withdrawn type, or what a file it does not support gets.
  std::span<const std::string_view> refusal = {};
};

// True for the type of k<Family>FileTypes: an array of one row or more.
template <typename Rows>
constexpr bool IsFamilyFileTypes =
    std::extent_v<Rows> > 0 && std::is_same_v<std::remove_extent_t<Rows>, const FileType>;

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_FILE_TYPE_H_
