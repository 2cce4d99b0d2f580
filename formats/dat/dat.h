// The dat family's entry point for the run flow.
#ifndef RFRETUNE_FORMATS_DAT_DAT_H_
#define RFRETUNE_FORMATS_DAT_DAT_H_

#include <vector>

#include "formats/core/handler.h"

namespace rfretune {

HandlerResult DatHandler(HandlerContext& context);

// Defined in the fixtures library (dat_fixtures.h), which the program does
// not link; declared here too for the callers that still look for it
// beside the handler.
struct DemoFile;
std::vector<DemoFile> DatDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_H_
