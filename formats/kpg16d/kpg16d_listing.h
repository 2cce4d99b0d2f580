// What a TK-431 file holds, slot by slot, for a listing or a preview.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_LISTING_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_LISTING_H_

#include <optional>

#include "formats/core/listing.h"

namespace rfretune {

std::optional<FileListing> ListTk431File(const ByteImage& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_LISTING_H_
