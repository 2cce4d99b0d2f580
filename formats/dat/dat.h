// The dat family's batch, run form and editor.
#ifndef RFRETUNE_FORMATS_DAT_DAT_H_
#define RFRETUNE_FORMATS_DAT_DAT_H_

#include <optional>
#include <string_view>

#include "formats/core/file_type.h"
#include "io/byte_image.h"

namespace rfretune {

// The batch, made in an image of the file: counts the frequencies it
// moves; nothing for a file of neither variant.
std::optional<int> ConvertDatImage(ByteImage& image);
// The variant's processing line and report; nothing for a file of neither
// variant.
const RunForm* DatForm(const ByteImage& image);

// What a file of neither variant gets.
inline constexpr std::string_view kDatNotSupported[] = {"File not supported..."};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_H_
