// The dat family's entry point for the run flow.
#ifndef RFRETUNE_FORMATS_DAT_DAT_H_
#define RFRETUNE_FORMATS_DAT_DAT_H_

#include <string_view>

#include "formats/core/byte_source.h"
#include "formats/core/handler.h"

namespace rfretune {

HandlerResult DatHandler(HandlerContext& context);

// The handler's batch, made in an image of the file; false for a file of
// neither variant.
bool ConvertDatImage(ByteImage& image);

// What a file of neither variant gets.
inline constexpr std::string_view kDatNotSupported[] = {"File not supported..."};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_H_
