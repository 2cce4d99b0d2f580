#include "formats/dat/dat_layout.h"

#include <algorithm>
#include <string>

#include "io/number_text.h"

namespace rfretune {

std::string DatFrequencyText(const DatFrequencyCode& code) {
  std::string digits = HexText(code[3]);
  for (int k = 2; k >= 0; --k) {
    // A byte of 10 to 15 is not packed BCD: it gets no "0" and adds a single
    // character, so 0A 00 00 90 shows as 900.000A, as this screen has always
    // shown such codes.
    if (code[k] < 10) digits += '0';
    digits += HexText(code[k]);
  }
  digits.resize(std::min<std::size_t>(digits.size(), 7));
  // At least four characters: one for the top byte and one for each other.
  return digits.substr(0, 3) + "." + digits.substr(digits.size() - 4);
}

DatFrequencyCode DatEncodeFrequency(const DatVariantDescription& variant,
                                    std::int64_t hundred_hertz) {
  DatRecord record;
  record.hertz_per_code_unit = variant.hertz_per_code_unit;
  const std::optional<std::vector<std::uint8_t>> bytes = EncodeFrequency(
      *FindField(record.Fields(), DatFrequencyKind(DatRole::kReceive)), HertzOf(hundred_hertz));
  DatFrequencyCode code{};
  if (bytes) std::copy(bytes->begin(), bytes->end(), code.begin());
  return code;
}

}  // namespace rfretune
