// The kpg5d family's entry points for the run flow.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_H_

#include <vector>

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk930Handler(HandlerContext& context);
HandlerResult Tk930HdHandler(HandlerContext& context);
HandlerResult Tk931Handler(HandlerContext& context);
HandlerResult Tk931HdHandler(HandlerContext& context);

// Built by the fixtures library (kpg5d_fixtures.h), which the program does not
// link, so the program holds no demo content. Declared here as well only
// while the app tests still reach the demo files through this header; new
// callers include kpg5d_fixtures.h.
struct DemoFile;
std::vector<DemoFile> Kpg5dDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_H_
