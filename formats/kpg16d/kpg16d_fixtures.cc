#include "formats/kpg16d/kpg16d_fixtures.h"

#include <cstddef>
#include <utility>

#include "formats/core/stored_numbers.h"
#include "formats/kpg16d/kpg16d_layout.h"

namespace rfretune {

Kpg16dImage::Kpg16dImage(std::uint16_t code, std::uint8_t flags, std::uint16_t filler)
    : filler_(filler) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kKpg16dLayoutEnd));
  for (std::int64_t offset = 0; offset < kKpg16dLayoutEnd; ++offset) {
    bytes[static_cast<std::size_t>(offset)] = FillerAt(offset);
  }
  image_ = ByteImage(std::move(bytes));
  for (int block = 0; block < kKpg16dBlockCount; ++block) SetMarker(block, Kpg16dBlock::kInUse);
  ForEachKpg16dSlot(image_, [&](const Kpg16dSlot& slot) {
    WriteLe16(image_, slot.code_offset, code);
    image_.WriteByte(slot.flags_offset, flags);
  });
}

std::uint8_t Kpg16dImage::FillerAt(std::int64_t offset) const {
  return SplitLe16(filler_)[offset % 2 == 0 ? 0 : 1];
}

Kpg16dImage& Kpg16dImage::SetMarker(int block, std::uint8_t marker) {
  bool found = false;
  ForEachKpg16dSlot(image_, [&](const Kpg16dSlot& slot) {
    if (slot.block != block || found) return;
    image_.WriteByte(slot.marker_offset, marker);
    found = true;
  });
  return *this;
}

Kpg16dImage& Kpg16dImage::SetSlot(int block, int slot, std::uint16_t code, std::uint8_t flags) {
  ForEachKpg16dSlot(image_, [&](const Kpg16dSlot& found) {
    if (found.block != block || found.slot != slot) return;
    WriteLe16(image_, found.code_offset, code);
    image_.WriteByte(found.flags_offset, flags);
  });
  return *this;
}

Kpg16dImage& Kpg16dImage::AppendFiller(std::int64_t count) {
  std::vector<std::uint8_t> bytes = image_.Bytes();
  const auto end = static_cast<std::int64_t>(bytes.size());
  for (std::int64_t offset = end; offset < end + count; ++offset) bytes.push_back(FillerAt(offset));
  image_ = ByteImage(std::move(bytes));
  return *this;
}

std::vector<DemoFile> Kpg16dDemoFiles() {
  // Blank slots hold code 0, outside every range; unnamed bytes hold blanks.
  Kpg16dImage image(/*code=*/0, /*flags=*/0, /*filler=*/0x2020);
  // Block 0: both edges of every range, with normal and alternative flags.
  image.SetSlot(0, 1, 6721, 0x00)
      .SetSlot(0, 2, 6799, 0x12)
      .SetSlot(0, 3, 6800, 0x02)
      .SetSlot(0, 4, 7039, 0xFF)
      .SetSlot(0, 5, 7040, 0x10)
      .SetSlot(0, 6, 7119, 0x13)
      .SetSlot(0, 7, 6720, 0x12)  // just below range 1: kept
      .SetSlot(0, 8, 7120, 0x12)  // just above range 3: kept
      .SetSlot(0, 9, 6081, 0x00)  // already in the band: kept
      .SetSlot(0, 10, 6900, 0x00);
  // Block 1: a few mid-range codes.
  image.SetSlot(1, 1, 6760, 0x12).SetSlot(1, 2, 6920, 0x00).SetSlot(1, 3, 7080, 0x12);
  // Block 2 is free: its codes lie in the ranges but stay as they are.
  image.SetMarker(2, 0xFF).SetSlot(2, 1, 6760, 0x12).SetSlot(2, 2, 7000, 0x00);
  return {DemoFile{"radio.900", image.Bytes()}};
}

}  // namespace rfretune
