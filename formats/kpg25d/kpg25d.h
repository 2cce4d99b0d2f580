// The kpg25d family's entry points for the run flow.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_H_

#include <vector>

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk941Handler(HandlerContext& context);
HandlerResult Tk940Handler(HandlerContext& context);

// Defined in the fixtures library (kpg25d_fixtures.h), which the program
// does not link; declared here too for the callers that still look for it
// beside the handlers.
struct DemoFile;
std::vector<DemoFile> Kpg25dDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_H_
