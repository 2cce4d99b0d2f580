// The kpg25d family's entry points for the run flow.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_H_

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk941Handler(HandlerContext& context);
HandlerResult Tk940Handler(HandlerContext& context);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_H_
