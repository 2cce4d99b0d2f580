/*
 * Turns an exact frequency into a record code by encoding it into a two-byte field at offset 0 and
 * joining the bytes; an unencodable value gives 0.
 */
#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {

std::uint16_t Kpg25dCodeFromHundredHertz(std::int64_t hundred_hertz) {
  const ListedField field{FieldKind::kFrequency, 0, static_cast<int>(kKpg25dCodeWidth),
                          kKpg25dCodeCoding};
  const std::optional<std::vector<std::uint8_t>> bytes =
      EncodeFrequency(field, HertzOf(hundred_hertz));
  return bytes ? static_cast<std::uint16_t>(JoinLe16((*bytes)[0], (*bytes)[1])) : 0;
}

}  // namespace rfretune
