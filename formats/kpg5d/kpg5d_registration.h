// The kpg5d family's file types as the program knows them, one row each
// (formats/core/file_type.h). The extension table is made of every
// family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/kpg5d/kpg5d.h"
#include "formats/kpg5d/kpg5d_layout.h"
#include "formats/kpg5d/kpg5d_listing.h"

namespace rfretune {

inline constexpr FileType kKpg5dFileTypes[] = {
    // Withdrawn: the notice only.
    {.ending = "B90", .number = 3, .type_name = "TK-931", .refusal = kTk931Notice},
    {.ending = "F90", .number = 4, .type_name = "TK-931HD", .refusal = kTk931HdNotice},
    {.ending = "B80",
     .number = 7,
     .type_name = "TK-930",
     .processing_line = Kpg5dLayoutOf(Kpg5dModel::kTk930).first_line,
     .form = Kpg5dForm,
     .batch = ConvertTk930Image,
     .lister = ListTk930File},
    {.ending = "F80",
     .number = 8,
     .type_name = "TK-930HD",
     .processing_line = Kpg5dLayoutOf(Kpg5dModel::kTk930Hd).first_line,
     .form = Kpg5dForm,
     .batch = ConvertTk930HdImage,
     .lister = ListTk930HdFile},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_REGISTRATION_H_
