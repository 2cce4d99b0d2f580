// The kpg25d family's entry points for the run flow.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_H_

#include "formats/core/byte_source.h"
#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk941Handler(HandlerContext& context);
HandlerResult Tk940Handler(HandlerContext& context);
// The handlers' batches, made in an image of the file.
bool ConvertTk941Image(ByteImage& image);
bool ConvertTk940Image(ByteImage& image);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_H_
