// The dat family's file types as the program knows them: each ending with
// its type number, its radio, its handler, its lister and the store step
// that plans set its frequencies with. The extension
// table is made of every family's rows (see RFRETUNE_FAMILIES).
#ifndef RFRETUNE_FORMATS_DAT_DAT_REGISTRATION_H_
#define RFRETUNE_FORMATS_DAT_DAT_REGISTRATION_H_

#include "formats/core/file_type.h"
#include "formats/dat/dat.h"
#include "formats/dat/dat_layout.h"
#include "formats/dat/dat_listing.h"

namespace rfretune {

inline constexpr FileType kDatFileTypes[] = {
    // KPG49D or KPG35D, told apart inside the file; batch or Spotedit.
    {"DAT", 5, "TK-481 / TK-981", DatHandler, ListDatFile, StoreDatFrequency<ByteImage>,
     ConvertDatImage, kDatNotSupported},
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_REGISTRATION_H_
