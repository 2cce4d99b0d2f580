/*
 * Builds KPG25D images for tests and demos. The constructor fills a buffer with a byte pattern and
 * empties all 32 system slots; AddSystem then writes a pointer, a group count and records, and the
 * other setters each write one field. Record bytes go through the layout's own offset arithmetic
 * and record writer, so a fixture places its bytes exactly where the walk and the batches look for
 * them.
 */
#include "formats/kpg25d/kpg25d_fixtures.h"

#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {
namespace {

// A pattern of distinct, mostly non-zero bytes; it never needs to look like
// a valid record.
std::vector<std::uint8_t> Filler(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // Byte i is (i*37+11) mod 251, so offsets 0, 1 and 7 hold 11, 48 and 19. Because 251 is prime,
  // the first 251 bytes all differ, and no byte reaches 251, so 0xFF never turns up by chance.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) % 251);
  return bytes;
}

}  // namespace

Kpg25dImage::Kpg25dImage(std::size_t size) : image_(Filler(size)) {
  for (int slot = 0; slot < kKpg25dSystemCount; ++slot) {
    // Both pointer bytes are set to the empty marker, so a system exists only once AddSystem gives
    // it a pointer.
    SetPointerBytes(slot, kKpg25dEmptyPointerByte, kKpg25dEmptyPointerByte);
  }
}

Kpg25dImage& Kpg25dImage::AddSystem(int slot, std::int64_t records_offset,
                                    const std::vector<Kpg25dRecordSpec>& records) {
  // The pointer is the record offset plus the base: offset 278 gives 26368 (0x6700), stored as low
  // 0x00 and high 0x67.
  const std::int64_t pointer = records_offset + kKpg25dPointerBase;
  const Le16Bytes pointer_bytes = SplitLe16(pointer);
  const Kpg25dSystemEntry entry{.slot = slot,
                                .pointer_low = pointer_bytes[0],
                                .pointer_high = pointer_bytes[1],
                                .group_count = static_cast<std::uint8_t>(records.size())};
  SetPointerBytes(slot, entry.pointer_low, entry.pointer_high);
  SetGroupCount(slot, entry.group_count);
  for (std::size_t index = 0; index < records.size(); ++index) {
    // Record offsets come from the entry just built, through the same reader the walk uses, so
    // record i starts at records_offset plus 19 times i: 278, 297, 316.
    SetRecord(ReadKpg25dRecord(image_, entry, static_cast<int>(index)).offset, records[index]);
  }
  return *this;
}

Kpg25dImage& Kpg25dImage::SetPointerBytes(int slot, std::uint8_t low, std::uint8_t high) {
  SetByte(Kpg25dPointerLowOffset(slot), low);
  return SetByte(Kpg25dPointerHighOffset(slot), high);
}

Kpg25dImage& Kpg25dImage::SetGroupCount(int slot, std::uint8_t count) {
  return SetByte(Kpg25dGroupCountOffset(slot), count);
}

Kpg25dImage& Kpg25dImage::SetRecord(std::int64_t offset, const Kpg25dRecordSpec& record) {
  // The group number is written separately here, because SetCode uses the record writer, which
  // writes only the code and flag bytes.
  SetByte(offset + kKpg25dGroupNumberField, record.group_number);
  return SetCode(offset, record.code, record.flags);
}

Kpg25dImage& Kpg25dImage::SetCode(std::int64_t offset, std::uint16_t code, std::uint8_t flags) {
  WriteKpg25dRecord(image_, offset, Kpg25dRecordBytesOf(code, flags));
  return *this;
}

Kpg25dImage& Kpg25dImage::SetByte(std::int64_t offset, std::uint8_t value) {
  image_.WriteByte(offset, value);
  return *this;
}

std::vector<DemoFile> Kpg25dDemoFiles() {
  // TK-941: system 1 has a record in each source block, normal and
  // alternative, at and beside the block edges; system 2 is an empty slot,
  // system 3 trunked, system 4 a second conventional system.
  Kpg25dImage radio910(640);
  // Codes count up from 36848 at 902 MHz, 80 per MHz: 39489 lies 2641 steps above that, which is
  // 33.0125 MHz, so it reads as 935.0125.
  radio910
      .AddSystem(0, 278,
                 {
                     {1, 39489, 0x00},  // 935.0125 -> 927.0125
                     {2, 39567, 0x06},  // 935.9875 -> 902.9875, talk-around on
                     {3, 39568, 0x02},  // 936.0000 -> 919.0000
                     {4, 39680, 0x00},  // 937.4000 -> 920.4000
                     {5, 39808, 0x04},  // 939.0000 -> 926.0000
                     {6, 39887, 0x06},  // 939.9875 -> 903.9875, talk-around on
                     {7, 39488, 0x06},  // 935.0000 stays
                     {8, 39888, 0x00},  // 940.0000 stays
                     {9, 36888, 0x02},  // 902.5000 stays
                 })
      .AddSystem(2, 460, {{1, 0xFF01, 0x00}, {2, 0x1234, 0x00}})
      .AddSystem(3, 520,
                 {
                     {10, 39728, 0x06},  // 938.0000 -> 909.0000
                     {20, 38448, 0x02},  // 922.0000 stays
                     {30, 38927, 0x00},  // 927.9875 stays
                 });

  // TK-940: the same shape, with codes below, in and above its two blocks.
  Kpg25dImage radio810(640);
  radio810
      .AddSystem(0, 278,
                 {
                     {1, 32768, 0x00},  // 851.0000 -> 902.0000
                     {2, 32769, 0x02},  // 851.0125 -> 902.0125
                     {3, 33487, 0x06},  // 859.9875 -> 910.9875
                     {4, 33488, 0x00},  // 860.0000 -> 918.0000
                     {5, 34303, 0x00},  // 870.1875 -> 928.1875
                     {6, 34304, 0x00},  // 870.2000 stays
                     {7, 32767, 0x00},  // 850.9875 stays
                     {8, 29408, 0x00},  // 809.0000 stays
                 })
      .AddSystem(2, 460, {{1, 0xFF01, 0x00}, {2, 0x1234, 0x00}})
      .AddSystem(3, 520,
                 {
                     {10, 33088, 0x00},  // 855.0000 -> 906.0000
                     {20, 38448, 0x02},  // 922.0000 stays
                 });

  // Every record lies inside the 640 bytes; the last one in either file ends at byte 576.
  return {{"radio.910", radio910.Bytes()}, {"radio.810", radio810.Bytes()}};
}

}  // namespace rfretune
