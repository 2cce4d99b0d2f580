// The TK-930 / TK-930HD frequency move: codes in two source ranges are
// shifted up by a fixed amount per range.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_RULES_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_RULES_H_

#include <array>
#include <cstdint>
#include <optional>

namespace rfretune {

// One Kpg5dFrequencyCode as its two bytes, in this order: low byte, high
// byte.
using Kpg5dCodeBytes = std::array<std::uint8_t, 2>;

// The shifted bytes of a code that lies in a source range, or nothing when
// the code stays as it is.
std::optional<Kpg5dCodeBytes> ConvertKpg5dCode(const Kpg5dCodeBytes& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_RULES_H_
