// The kpg5d family's file types as the program knows them: each ending with
// its type number, its radio, its handler and its lister. The extension
// table is made of every family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/kpg5d/kpg5d.h"
#include "formats/kpg5d/kpg5d_listing.h"

namespace rfretune {

inline constexpr FileType kKpg5dFileTypes[] = {
    // Withdrawn: the notice only.
    {"B90", 3, "TK-931", Tk931Handler, nullptr, nullptr, nullptr, kTk931Notice},
    {"F90", 4, "TK-931HD", Tk931HdHandler, nullptr, nullptr, nullptr, kTk931HdNotice},
    {"B80", 7, "TK-930", Tk930Handler, ListTk930File, nullptr, ConvertTk930Image},
    {"F80", 8, "TK-930HD", Tk930HdHandler, ListTk930HdFile, nullptr, ConvertTk930HdImage},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_REGISTRATION_H_
