// The dat family's file types as the program knows them, one row each
// (formats/core/file_type.h). The extension table is made of every
// family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_DAT_DAT_REGISTRATION_H_
#define RFRETUNE_FORMATS_DAT_DAT_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/dat/dat.h"
#include "formats/dat/dat_editor.h"
#include "formats/dat/dat_layout.h"
#include "formats/dat/dat_listing.h"

namespace rfretune {

inline constexpr FileType kDatFileTypes[] = {
    // KPG49D or KPG35D, told apart inside the file; batch or Spotedit.
    {.ending = "DAT",
     .number = 5,
     .type_name = "TK-481 / TK-981",
     .form = DatForm,
     .batch = ConvertDatImage,
     .lister = ListDatFile,
     .store = StoreDatFrequency,
     .editor = DatSpotedit,
     .refusal = kDatNotSupported},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_REGISTRATION_H_
