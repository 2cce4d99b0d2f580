// The KPG16D data file of the TK-431, as far as the converter reads or
// writes it.
//
// The file is 16 blocks of 256 bytes. Each block starts with an in-use
// marker and holds ten frequency slots: a 16-bit code per slot (low byte
// first) and, further on, one flag byte per slot. Slots are numbered 1 to 10
// as the radio's programming software numbers them. Every other byte of a
// block (names, tones, options) is never read and keeps its value. Nothing
// at offset 4096 or beyond belongs to the layout.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_LAYOUT_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_LAYOUT_H_

#include <cstdint>
#include <vector>

#include "formats/core/field.h"
#include "formats/core/stored_numbers.h"
#include "io/byte_image.h"

namespace rfretune {

constexpr int kKpg16dBlockCount = 16;

struct Kpg16dBlock {
  static constexpr std::int64_t kSize = 256;

  // 0 marks a block in use; any other value marks a free block, whose
  // bytes are left exactly as they are even when they look like codes.
  static constexpr std::int64_t kInUseMarker = 0;
  static constexpr std::uint8_t kInUse = 0;

  static constexpr int kFirstSlot = 1;
  static constexpr int kLastSlot = 10;

  // Kpg16dFrequencyCode of slot s: 2 bytes, low byte first. In steps of
  // 12.5 kHz, the same steps the KPG25D files use.
  static constexpr std::int64_t kFrequencyCodeWidth = 2;
  static constexpr std::int64_t FrequencyCode(int slot) { return 30 + 2 * slot; }

  // Kpg16dSlotFlags of slot s: 1 byte. Bits 0x02 and 0x10 together select
  // the alternative shift; no other bit is looked at.
  static constexpr std::int64_t kSlotFlagsWidth = 1;
  static constexpr std::int64_t SlotFlags(int slot) { return 91 + slot; }
};

constexpr std::int64_t Kpg16dBlockOffset(int block) { return Kpg16dBlock::kSize * block; }

// One past the last byte of the layout.
constexpr std::int64_t kKpg16dLayoutEnd = Kpg16dBlockOffset(kKpg16dBlockCount);

static_assert(Kpg16dBlock::FrequencyCode(Kpg16dBlock::kFirstSlot) == 32);
static_assert(Kpg16dBlock::FrequencyCode(Kpg16dBlock::kLastSlot) +
                      Kpg16dBlock::kFrequencyCodeWidth ==
                  52,
              "codes fill offsets 32 to 51");
static_assert(Kpg16dBlock::SlotFlags(Kpg16dBlock::kFirstSlot) == 92);
static_assert(Kpg16dBlock::SlotFlags(Kpg16dBlock::kLastSlot) == 101);
// No code or flag byte lies on a marker, so a batch can never change which
// blocks are in use: the fields a file offers do not depend on what is
// written to them.
static_assert(Kpg16dBlock::kInUseMarker < Kpg16dBlock::FrequencyCode(Kpg16dBlock::kFirstSlot) &&
                  Kpg16dBlock::FrequencyCode(Kpg16dBlock::kLastSlot) + 1 <
                      Kpg16dBlock::SlotFlags(Kpg16dBlock::kFirstSlot) &&
                  Kpg16dBlock::SlotFlags(Kpg16dBlock::kLastSlot) < Kpg16dBlock::kSize,
              "marker, codes and flags lie in this order inside a block");
static_assert(kKpg16dLayoutEnd == 4096);

// The file never reads its codes as frequencies, but its ranges and shifts
// are those of the TK-941 with every code 32768 lower: read that way, code
// 4080 stands for 902.0000 MHz and each step is 12.5 kHz. Listings and
// previews show the megahertz so derived beside the code.
inline constexpr std::int64_t kKpg16dCodeAt902Mhz = 36848 - 32768;

// One slot as the walk finds it: where it lies, what its fields hold, and
// whether a batch may write it.
struct Kpg16dSlot {
  int block = 0;  // 0 to 15
  int slot = 0;   // Kpg16dBlock::kFirstSlot to kLastSlot
  // The block's in-use marker: the one byte that decides whether the block
  // is converted.
  std::int64_t marker_offset = 0;
  // The marker lies inside the file and marks the block in use.
  bool in_use = false;
  // Kpg16dFrequencyCode, Kpg16dBlock::kFrequencyCodeWidth bytes.
  std::int64_t code_offset = 0;
  std::uint16_t code = 0;
  // Kpg16dSlotFlags, Kpg16dBlock::kSlotFlagsWidth byte.
  std::int64_t flags_offset = 0;
  std::uint8_t flags = 0;
  // Every byte of the code and of the flag byte lies inside the file. A slot
  // that the end of the file cuts through or lies past is still visited,
  // with its missing bytes read as 0, so that it can be named; nothing
  // writes it.
  bool inside = false;

  // The slots a batch converts: in an in-use block and wholly in the file.
  bool Writable() const { return in_use && inside; }

  // The slot's fields: its code, read as derived megahertz, and its flags.
  std::vector<ListedField> Fields() const {
    const FieldCoding code_coding{FieldCoding::Kind::kCode, kKpg16dCodeAt902Mhz,
                                  /*derived=*/true, 0};
    return {{FieldKind::kFrequency, code_offset, static_cast<int>(Kpg16dBlock::kFrequencyCodeWidth),
             code_coding},
            {FieldKind::kFlags, flags_offset, static_cast<int>(Kpg16dBlock::kSlotFlagsWidth), {}}};
  }
};

// The one walk over a file's slots: every slot of every block, blocks 0 to
// 15 and slots 1 to 10 in order, free blocks included (their slots say so),
// so that a builder can fill a free block and the fuzz oracle can see every
// marker. The walk only reads.
template <typename Visit>
void ForEachKpg16dSlot(const ByteImage& bytes, Visit&& visit) {
  for (int block = 0; block < kKpg16dBlockCount; ++block) {
    const std::int64_t base = Kpg16dBlockOffset(block);
    const std::int64_t marker = base + Kpg16dBlock::kInUseMarker;
    const bool in_use = bytes.Contains(marker) && bytes.ReadByte(marker) == Kpg16dBlock::kInUse;
    for (int number = Kpg16dBlock::kFirstSlot; number <= Kpg16dBlock::kLastSlot; ++number) {
      Kpg16dSlot slot;
      slot.block = block;
      slot.slot = number;
      slot.marker_offset = marker;
      slot.in_use = in_use;
      slot.code_offset = base + Kpg16dBlock::FrequencyCode(number);
      slot.code = static_cast<std::uint16_t>(ReadLe16(bytes, slot.code_offset));
      slot.flags_offset = base + Kpg16dBlock::SlotFlags(number);
      slot.flags = bytes.ReadByte(slot.flags_offset);
      slot.inside = bytes.Contains(slot.code_offset, Kpg16dBlock::kFrequencyCodeWidth) &&
                    bytes.Contains(slot.flags_offset, Kpg16dBlock::kSlotFlagsWidth);
      visit(static_cast<const Kpg16dSlot&>(slot));
    }
  }
}

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_LAYOUT_H_
