// What a TK-941 or TK-940 file holds, system by system, for a listing or a
// preview.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_LISTING_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_LISTING_H_

#include <optional>

#include "formats/core/listing.h"

namespace rfretune {

std::optional<FileListing> ListTk941File(const ByteImage& bytes);
std::optional<FileListing> ListTk940File(const ByteImage& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_LISTING_H_
