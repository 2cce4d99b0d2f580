// What a TK-930 or TK-930HD file holds, code by code, for a listing or a
// preview.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_LISTING_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_LISTING_H_

#include <optional>

#include "formats/core/listing.h"

namespace rfretune {

std::optional<FileListing> ListTk930File(const ByteImage& bytes);
std::optional<FileListing> ListTk930HdFile(const ByteImage& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_LISTING_H_
