// The kpg16d family's entry point for the run flow.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_H_

#include <vector>

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk431Handler(HandlerContext& context);

// Built by the fixtures library (kpg16d_fixtures.h), which the program does not
// link, so the program holds no demo content. Declared here as well only
// while the app tests still reach the demo files through this header; new
// callers include kpg16d_fixtures.h.
struct DemoFile;
std::vector<DemoFile> Kpg16dDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_H_
