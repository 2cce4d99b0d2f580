// The kpg5d family's entry points for the run flow.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_H_

#include <string_view>

#include "formats/core/byte_source.h"
#include "formats/core/handler.h"

namespace rfretune {

HandlerResult Tk930Handler(HandlerContext& context);
HandlerResult Tk930HdHandler(HandlerContext& context);
HandlerResult Tk931Handler(HandlerContext& context);
HandlerResult Tk931HdHandler(HandlerContext& context);

// The handlers' batches, made in an image of the file.
bool ConvertTk930Image(ByteImage& image);
bool ConvertTk930HdImage(ByteImage& image);

// What the withdrawn TK-931 types print instead of converting.
inline constexpr std::string_view kTk931Notice[] = {
    "Processing data file for TK-931..",
    "TK-931 is no longer supported by RFRETUNE. Use RADPATCH.",
};
inline constexpr std::string_view kTk931HdNotice[] = {
    "Processing data file for TK-931HD..",
    "TK-931HD is no longer supported by RFRETUNE. Use RADPATCH.",
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_H_
