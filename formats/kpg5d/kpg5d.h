// The kpg5d family's batches and run forms, and the notices of its
// withdrawn types.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_H_

#include <optional>
#include <string_view>

#include "formats/core/file_type.h"
#include "io/byte_image.h"

namespace rfretune {

// The batches, made in an image of the file; they count no changes.
std::optional<int> ConvertTk930Image(ByteImage& image);
std::optional<int> ConvertTk930HdImage(ByteImage& image);
const RunForm* Kpg5dForm(const ByteImage& image);

// What the withdrawn TK-931 types print instead of converting.
inline constexpr std::string_view kTk931Notice[] = {
    "Processing data file for TK-931..",
    "TK-931 is no longer supported by RFRETUNE. Use RADPATCH.",
};
inline constexpr std::string_view kTk931HdNotice[] = {
    "Processing data file for TK-931HD..",
    "TK-931HD is no longer supported by RFRETUNE. Use RADPATCH.",
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_H_
