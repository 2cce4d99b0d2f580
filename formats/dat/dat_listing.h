// What a .DAT file holds, system by system, for a listing or a preview.
#ifndef RFRETUNE_FORMATS_DAT_DAT_LISTING_H_
#define RFRETUNE_FORMATS_DAT_DAT_LISTING_H_

#include <optional>

#include "formats/core/listing.h"

namespace rfretune {

// Nothing for a file of neither variant.
std::optional<FileListing> ListDatFile(const ByteImage& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_LISTING_H_
