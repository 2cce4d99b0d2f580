// The dat family's entry point for the run flow.
#ifndef RFRETUNE_FORMATS_DAT_DAT_H_
#define RFRETUNE_FORMATS_DAT_DAT_H_

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult DatHandler(HandlerContext& context);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_H_
