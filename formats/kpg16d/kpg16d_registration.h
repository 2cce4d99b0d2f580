// The kpg16d family's file types as the program knows them: each ending with
// its type number, its radio, its handler and its lister. The extension
// table is made of every family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/kpg16d/kpg16d.h"
#include "formats/kpg16d/kpg16d_listing.h"

namespace rfretune {

inline constexpr FileType kKpg16dFileTypes[] = {
    {"900", 1, "TK-431", Tk431Handler, ListTk431File, nullptr, ConvertTk431Image},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_REGISTRATION_H_
