/*
 * Finds the variant's move table by address and applies each matching rule in order to the low and
 * high megahertz bytes.
 */
#include "formats/dat/dat_rules.h"

namespace rfretune {

std::optional<DatMhzBytes> ConvertDatFrequency(const DatVariantDescription& variant, DatRole role,
                                               const DatMhzBytes& bytes) {
  std::span<const DatMoveRule> rules;
  for (const DatVariantRules& entry : kDatVariantRules) {
    if (entry.variant == &variant) rules = entry.rules;
  }
  std::uint8_t low = bytes[0];
  std::uint8_t high = bytes[1];
  for (const DatMoveRule& rule : rules) {
    const bool applies = role == DatRole::kReceive ? rule.receive : rule.transmit;
    // Rules see bytes already moved by earlier rules. For example, KPG49D transmit low 0x65, high
    // 0x89 becomes low 0x25, high 0x90, and the 900 rule then skips it because 0x25 lies above
    // 0x09.
    if (!applies || high != rule.high || low < rule.low_first || low > rule.low_last) continue;
    low = static_cast<std::uint8_t>((low + rule.low_shift) & 0xFF);
    high = rule.new_high;
  }
  const DatMhzBytes moved{low, high};
  // Unchanged bytes give nothing, so the caller writes only real moves.
  if (moved == bytes) return std::nullopt;
  return moved;
}

}  // namespace rfretune
