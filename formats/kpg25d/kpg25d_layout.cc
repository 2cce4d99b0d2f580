#include "formats/kpg25d/kpg25d_layout.h"

#include "io/number_text.h"

namespace rfretune {

float Kpg25dDecodeFrequency(int code) {
  constexpr double kBandLowMhz =
      static_cast<double>(kBandLowHundredHertz) / static_cast<double>(kHundredHertzPerMhz);
  return static_cast<float>((code - kKpg25dCodeAt902Mhz) / static_cast<double>(kKpg25dCodesPerMhz) +
                            kBandLowMhz);
}

std::string Kpg25dFrequencyText(float mhz) {
  std::string text = NumberText(mhz);
  // Tested in this order on the text as it stands; at most one applies.
  if (text.size() == 4) {
    text += ".0000";
  } else if (text.size() == 6) {
    text += "000";
  } else if (text.size() == 7) {
    text += "00";
  } else if (text.size() == 8) {
    text += "0";
  }
  return text;
}

std::uint16_t Kpg25dCodeFromHundredHertz(std::int64_t hundred_hertz) {
  const ListedField field{FieldKind::kFrequency, 0, static_cast<int>(kKpg25dCodeWidth),
                          kKpg25dCodeCoding};
  const std::optional<std::vector<std::uint8_t>> bytes =
      EncodeFrequency(field, HertzOf(hundred_hertz));
  return bytes ? static_cast<std::uint16_t>(JoinLe16((*bytes)[0], (*bytes)[1])) : 0;
}

}  // namespace rfretune
