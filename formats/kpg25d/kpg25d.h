// The kpg25d family's batches, run forms and editor.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_H_

#include <optional>

#include "formats/core/file_type.h"
#include "io/byte_image.h"

namespace rfretune {

// The batches, made in an image of the file: the TK-941's counts the
// records it moves, the TK-940's counts none.
std::optional<int> ConvertTk941Image(ByteImage& image);
std::optional<int> ConvertTk940Image(ByteImage& image);
const RunForm* Tk941Form(const ByteImage& image);
const RunForm* Tk940Form(const ByteImage& image);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_H_
