/*
 * Encodes a frequency by borrowing the receive field of an otherwise empty record given the
 * variant's unit, so the packed-decimal coding lives in one place.
 */
#include "formats/dat/dat_layout.h"

#include <algorithm>
#include <string>

namespace rfretune {

DatFrequencyCode DatEncodeFrequency(const DatVariantDescription& variant,
                                    std::int64_t hundred_hertz) {
  DatRecord record;
  record.hertz_per_code_unit = variant.hertz_per_code_unit;
  // A value the field cannot hold leaves all four bytes zero.
  const std::optional<std::vector<std::uint8_t>> bytes = EncodeFrequency(
      *FindField(record.Fields(), DatFrequencyKind(DatRole::kReceive)), HertzOf(hundred_hertz));
  DatFrequencyCode code{};
  if (bytes) std::copy(bytes->begin(), bytes->end(), code.begin());
  return code;
}

}  // namespace rfretune
