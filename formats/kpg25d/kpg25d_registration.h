// The kpg25d family's file types as the program knows them: each ending with
// its type number, its radio, its handler, its lister and the store step
// that plans set its frequencies with. The extension
// table is made of every family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/kpg25d/kpg25d.h"
#include "formats/kpg25d/kpg25d_layout.h"
#include "formats/kpg25d/kpg25d_listing.h"

namespace rfretune {

inline constexpr FileType kKpg25dFileTypes[] = {
    {"910", 2, "TK-941", Tk941Handler, ListTk941File, StoreKpg25dFrequency<ByteImage>,
     ConvertTk941Image},
    {"810", 9, "TK-940", Tk940Handler, ListTk940File, StoreKpg25dFrequency<ByteImage>,
     ConvertTk940Image},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_REGISTRATION_H_
