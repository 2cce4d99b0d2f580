// The kpg16d family's file types as the program knows them, one row each
// (formats/core/file_type.h). The extension table is made of every
// family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/kpg16d/kpg16d.h"
#include "formats/kpg16d/kpg16d_listing.h"

namespace rfretune {

inline constexpr FileType kKpg16dFileTypes[] = {
    {.ending = "900",
     .number = 1,
     .type_name = "TK-431",
     .processing_line = "Processing data file for TK-431..",
     .form = Tk431Form,
     .batch = ConvertTk431Image,
     .lister = ListTk431File},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_REGISTRATION_H_
