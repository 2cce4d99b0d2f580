// The batch rules of the .DAT family: how the whole megahertz of one
// receive or transmit frequency move into 902-928 MHz, one table per
// variant. Pure functions of the frequency's bytes; the batch walks the
// file's image and writes what they return.
#ifndef RFRETUNE_FORMATS_DAT_DAT_RULES_H_
#define RFRETUNE_FORMATS_DAT_DAT_RULES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/dat/dat_layout.h"

namespace rfretune {

// A rule moves a frequency whose high byte equals `high` and whose low byte
// lies in [low_first, low_last]: `low_shift` is added to low and high
// becomes `new_high`. The digits below the whole megahertz never change.
struct DatMoveRule {
  bool receive;   // applies to receive frequencies
  bool transmit;  // applies to transmit frequencies
  std::uint8_t high;
  std::uint8_t low_first;
  std::uint8_t low_last;
  int low_shift;
  std::uint8_t new_high;
};

// One whole-megahertz move of a KPG35D frequency, on either role: the
// frequency with exactly these two bytes moves to the other two.
constexpr DatMoveRule Kpg35dMove(std::uint8_t high, std::uint8_t low, std::uint8_t new_high,
                                 std::uint8_t new_low) {
  return {true, true, high, low, low, new_low - low, new_high};
}

// KPG49D: high holds hundreds and tens, low units and the 100 kHz digit.
// Receive 935-939 MHz and transmit 896-900 MHz move into 902-928 MHz.
inline constexpr DatMoveRule kKpg49dRules[] = {
    {true, false, 0x93, 0x50, 0x59, +0x20, 0x92},  // 935 -> 927
    {true, false, 0x93, 0x60, 0x69, +0x30, 0x91},  // 936 -> 919
    {true, false, 0x93, 0x70, 0x89, -0x70, 0x92},  // 937, 938 -> 920, 921
    {true, false, 0x93, 0x90, 0x99, -0x30, 0x92},  // 939 -> 926
    {false, true, 0x89, 0x60, 0x6F, -0x40, 0x90},  // 896 -> 902
    {false, true, 0x89, 0x70, 0x99, 0x00, 0x90},   // 897-899 -> 907-909
    {false, true, 0x90, 0x00, 0x09, +0x30, 0x90},  // 900 -> 903
};

// KPG35D: high holds 0 and the hundreds, low the tens and units. Each move
// tests both bytes, so that only the whole megahertz of the move table move;
// testing one byte alone would also move 851 to 951, 435 to 427, 800 to 903
// and an empty 000 to 003. Both roles move alike.
inline constexpr DatMoveRule kKpg35dRules[] = {
    Kpg35dMove(0x09, 0x35, 0x09, 0x27),  // 935 -> 927
    Kpg35dMove(0x09, 0x36, 0x09, 0x19),  // 936 -> 919
    Kpg35dMove(0x09, 0x37, 0x09, 0x20),  // 937 -> 920
    Kpg35dMove(0x09, 0x38, 0x09, 0x21),  // 938 -> 921
    Kpg35dMove(0x09, 0x39, 0x09, 0x26),  // 939 -> 926
    Kpg35dMove(0x08, 0x96, 0x09, 0x02),  // 896 -> 902
    Kpg35dMove(0x08, 0x97, 0x09, 0x07),  // 897 -> 907
    Kpg35dMove(0x08, 0x98, 0x09, 0x08),  // 898 -> 908
    Kpg35dMove(0x08, 0x99, 0x09, 0x09),  // 899 -> 909
    Kpg35dMove(0x09, 0x00, 0x09, 0x03),  // 900 -> 903
};

struct DatVariantRules {
  const DatVariantDescription* variant;
  std::span<const DatMoveRule> rules;
};

inline constexpr DatVariantRules kDatVariantRules[] = {
    {&kKpg49dDescription, kKpg49dRules},
    {&kKpg35dDescription, kKpg35dRules},
};

// Every variant the family recognises has its rules. Compared by name: the
// addresses of two objects are not comparable in a constant expression
// under every compiler setting.
constexpr bool EveryVariantHasRules() {
  for (const DatVariantDescription* variant : kDatVariants) {
    bool found = false;
    for (const DatVariantRules& entry : kDatVariantRules) {
      found = found || entry.variant->name == variant->name;
    }
    if (!found) return false;
  }
  return true;
}
static_assert(EveryVariantHasRules());

// The megahertz bytes of a frequency, in this order: "low" at start + 2,
// "high" at start + 3.
using DatMhzBytes = std::array<std::uint8_t, 2>;

// The bytes after the variant's rules for the role, each rule applied to
// what the rules before it left; nothing when they leave the bytes as they
// were. Inline: the batch calls it for every frequency of the file.
inline std::optional<DatMhzBytes> ConvertDatFrequency(const DatVariantDescription& variant,
                                                      DatRole role, const DatMhzBytes& bytes) {
  std::span<const DatMoveRule> rules;
  for (const DatVariantRules& entry : kDatVariantRules) {
    if (entry.variant == &variant) rules = entry.rules;
  }
  std::uint8_t low = bytes[0];
  std::uint8_t high = bytes[1];
  for (const DatMoveRule& rule : rules) {
    if (high != rule.high || low < rule.low_first || low > rule.low_last) continue;
    if (!(role == DatRole::kReceive ? rule.receive : rule.transmit)) continue;
    low = static_cast<std::uint8_t>((low + rule.low_shift) & 0xFF);
    high = rule.new_high;
  }
  const DatMhzBytes moved{low, high};
  if (moved == bytes) return std::nullopt;
  return moved;
}

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_RULES_H_
