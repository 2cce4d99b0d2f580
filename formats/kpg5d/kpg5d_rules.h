// The TK-930 / TK-930HD frequency move: codes in two source ranges are
// shifted up by a fixed amount per range.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_RULES_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_RULES_H_

#include <array>
#include <cstdint>
#include <optional>

namespace rfretune {

// The file never reads its codes as frequencies, but its ranges and shifts
// line up with the TK-940's when every code is read 1056 higher: read that
// way, code 35792 stands for 902.0000 MHz and each step is 12.5 kHz.
// Listings and previews show the megahertz so derived beside the code.
inline constexpr std::int64_t kKpg5dCodeAt902Mhz = 36848 - 1056;

// One Kpg5dFrequencyCode as its two bytes, in this order: low byte, high
// byte.
using Kpg5dCodeBytes = std::array<std::uint8_t, 2>;

// The shifted bytes of a code that lies in a source range, or nothing when
// the code stays as it is.
std::optional<Kpg5dCodeBytes> ConvertKpg5dCode(const Kpg5dCodeBytes& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_RULES_H_
