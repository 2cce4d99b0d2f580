// The kpg16d family's batch and run form.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_H_

#include <optional>

#include "formats/core/file_type.h"
#include "io/byte_image.h"

namespace rfretune {

// The TK-431 batch, made in an image of the file; it counts no changes.
std::optional<int> ConvertTk431Image(ByteImage& image);
const RunForm* Tk431Form(const ByteImage& image);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_H_
