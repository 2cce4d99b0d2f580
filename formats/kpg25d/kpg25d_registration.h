// The kpg25d family's file types as the program knows them, one row each
// (formats/core/file_type.h). The extension table is made of every
// family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/kpg25d/kpg25d.h"
#include "formats/kpg25d/kpg25d_editor.h"
#include "formats/kpg25d/kpg25d_layout.h"
#include "formats/kpg25d/kpg25d_listing.h"

namespace rfretune {

inline constexpr FileType kKpg25dFileTypes[] = {
    {.ending = "910",
     .number = 2,
     .type_name = "TK-941",
     .processing_line = "Processing data file for TK-941..",
     .form = Tk941Form,
     .batch = ConvertTk941Image,
     .lister = ListTk941File,
     .store = StoreKpg25dFrequency,
     .editor = Kpg25dSpotedit},
    {.ending = "810",
     .number = 9,
     .type_name = "TK-940",
     .processing_line = "Processing data file for TK-940..",
     .form = Tk940Form,
     .batch = ConvertTk940Image,
     .lister = ListTk940File,
     .store = StoreKpg25dFrequency},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_REGISTRATION_H_
