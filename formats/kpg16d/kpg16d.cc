#include "formats/kpg16d/kpg16d.h"

#include <vector>

#include "formats/core/stored_numbers.h"
#include "formats/kpg16d/kpg16d_layout.h"
#include "formats/kpg16d/kpg16d_rules.h"

namespace rfretune {

// Shifts the slots of every in-use block. Every slot is found before any is
// changed, the way every batch works. A slot is touched only when all three
// of its bytes lie inside the file: a file cut short keeps its length and
// every byte of a slot it cuts through, rather than getting half a code
// converted or a flag byte appended past its end.
std::optional<int> ConvertTk431Image(ByteImage& image) {
  std::vector<Kpg16dSlot> slots;
  ForEachKpg16dSlot(image, [&slots](const Kpg16dSlot& slot) {
    if (slot.Writable()) slots.push_back(slot);
  });
  for (const Kpg16dSlot& slot : slots) {
    const Le16Bytes code = SplitLe16(slot.code);
    const std::optional<Tk431SlotBytes> converted =
        ConvertTk431Slot({code[0], code[1], slot.flags});
    if (!converted) continue;
    const auto [low, high, flags] = *converted;
    image.WriteByte(slot.code_offset, low);
    image.WriteByte(slot.code_offset + 1, high);
    image.WriteByte(slot.flags_offset, flags);
  }
  return 0;
}

const RunForm* Tk431Form(const ByteImage&) {
  static constexpr RunForm kForm{"", kProcessComplete};
  return &kForm;
}

}  // namespace rfretune
