// The TK-431 frequency move: codes in three source ranges are shifted down
// into 902-928 MHz by amounts chosen by the range and the slot's flags.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_RULES_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_RULES_H_

#include <array>
#include <cstdint>
#include <optional>

namespace rfretune {

// The three bytes of one slot, in this order: its code's low byte, its
// code's high byte, its flag byte.
using Tk431SlotBytes = std::array<std::uint8_t, 3>;

// The new bytes of a slot whose code lies in a source range, or nothing
// when the slot stays as it is. A shifted slot gets all three bytes back,
// its flag byte too when the normal shift kept it, and all three are
// written.
std::optional<Tk431SlotBytes> ConvertTk431Slot(const Tk431SlotBytes& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_RULES_H_
