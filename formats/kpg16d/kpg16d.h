// The kpg16d family's entry point for the run flow.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_H_

#include "formats/core/byte_source.h"
#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk431Handler(HandlerContext& context);
// The handler's batch, made in an image of the file.
bool ConvertTk431Image(ByteImage& image);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_H_
