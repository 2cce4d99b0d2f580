// The kpg16d family's entry point for the run flow.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_H_

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk431Handler(HandlerContext& context);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_H_
