// The kpg5d family's entry points for the run flow.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_H_

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk930Handler(HandlerContext& context);
HandlerResult Tk930HdHandler(HandlerContext& context);
HandlerResult Tk931Handler(HandlerContext& context);
HandlerResult Tk931HdHandler(HandlerContext& context);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_H_
