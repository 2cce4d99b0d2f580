// The KPG25D data file of the TK-941 (.910) and TK-940 (.810): the fields the
// program reads or rewrites, and the one walk from the system table to the
// group records. Every byte not named here keeps its value.
//
//   offset 0..7      not used
//   offset 8..71     system table: 32 pointers, low byte first
//   offset 72        not used
//   offset 73..104   group counts, one byte per system
//   from 105 on      group records of 19 bytes, wherever the pointers place them
//
// Group record (offsets from its start):
//   0      group number (1 to 250 in use)
//   1, 2   frequency code, low byte first
//   3..8   not interpreted
//   9      group flags
//   10..18 not interpreted
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_LAYOUT_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_LAYOUT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/core/band.h"
#include "formats/core/field.h"
#include "formats/core/frequency_reply.h"
#include "formats/core/record_state.h"
#include "formats/core/stored_numbers.h"
#include "io/byte_image.h"

namespace rfretune {

// --- System table and group counts -----------------------------------------

inline constexpr int kKpg25dSystemCount = 32;  // numbered 1 to 32 on the console
inline constexpr std::int64_t kKpg25dSystemTableOffset = 8;
inline constexpr std::int64_t kKpg25dSystemPointerSize = 2;
inline constexpr std::int64_t kKpg25dGroupCountsOffset = 73;
// A pointer with this value in either byte marks an empty system slot.
inline constexpr std::uint8_t kKpg25dEmptyPointerByte = 0xFF;

// Slots are 0-based (system number minus 1).
constexpr std::int64_t Kpg25dPointerLowOffset(int slot) {
  return kKpg25dSystemTableOffset + kKpg25dSystemPointerSize * slot;
}
constexpr std::int64_t Kpg25dPointerHighOffset(int slot) {
  return Kpg25dPointerLowOffset(slot) + 1;
}
constexpr std::int64_t Kpg25dGroupCountOffset(int slot) { return kKpg25dGroupCountsOffset + slot; }

static_assert(Kpg25dPointerHighOffset(kKpg25dSystemCount - 1) == 71);
static_assert(Kpg25dGroupCountOffset(kKpg25dSystemCount - 1) == 104);
static_assert(Kpg25dPointerHighOffset(kKpg25dSystemCount - 1) < kKpg25dGroupCountsOffset);

// --- Group records -----------------------------------------------------------

// A pointer holds the record's file offset plus this base: the programming
// software stores the address its own memory image gives the records, and
// pointer 0x6700 addresses offset 278. A smaller pointer would place the
// records before the start of the file, so such a system has none.
inline constexpr int kKpg25dPointerBase = 26090;
inline constexpr std::int64_t kKpg25dRecordSize = 19;

inline constexpr std::int64_t kKpg25dGroupNumberField = 0;
inline constexpr std::int64_t kKpg25dCodeLowField = 1;
inline constexpr std::int64_t kKpg25dCodeHighField = 2;
inline constexpr std::int64_t kKpg25dFlagsField = 9;
inline constexpr std::int64_t kKpg25dCodeWidth = 2;
inline constexpr std::int64_t kKpg25dFlagsWidth = 1;
// Offsets 0 to 9 are all a record's reads and writes touch. A record is used
// only when these bytes all lie inside the file, so that a file cut short
// is never read as code 0 nor written at its end.
inline constexpr std::int64_t kKpg25dRecordUsedSpan = kKpg25dFlagsField + 1;

static_assert(kKpg25dGroupNumberField < kKpg25dCodeLowField);
static_assert(kKpg25dCodeLowField + 1 == kKpg25dCodeHighField);
static_assert(kKpg25dCodeLowField + kKpg25dCodeWidth == kKpg25dCodeHighField + 1);
static_assert(kKpg25dCodeHighField < kKpg25dFlagsField);
static_assert(kKpg25dRecordUsedSpan <= kKpg25dRecordSize);

// A trunked system has this value as the code high byte of its first record;
// the editor refuses it.
inline constexpr std::uint8_t kKpg25dTrunkedCodeHigh = 0xFF;
// The group numbers the editor takes.
inline constexpr int kKpg25dFirstGroupNumber = 1;
inline constexpr int kKpg25dLastGroupNumber = 250;

// Start of record `index` of the system whose pointer is `pointer`, for a
// pointer of at least kKpg25dPointerBase.
constexpr std::int64_t Kpg25dRecordOffset(int pointer, int index) {
  return static_cast<std::int64_t>(pointer) - kKpg25dPointerBase + kKpg25dRecordSize * index;
}
static_assert(Kpg25dRecordOffset(0x6700, 0) == 278);
static_assert(Kpg25dRecordOffset(0x6700, 2) == 316);

// --- Group flags -------------------------------------------------------------

// Set: talk-around is off ("Talk Around = N"). Cleared by the editor on every
// write and by the TK-941 batch when it takes the alternative shift.
inline constexpr std::uint8_t kKpg25dTalkAroundOff = 0x02;
// Together with kKpg25dTalkAroundOff it selects the TK-941 alternative shift.
inline constexpr std::uint8_t kKpg25dAlternativeShiftFlags = 0x06;

// --- Frequency code ------------------------------------------------------------

// Unsigned 16-bit, one code per step of the editors' raster: code 36848
// (0x8FF0) is 902.0000 MHz, the foot of the band, and code 38928 (0x9810)
// is 928.0000 MHz.
inline constexpr int kKpg25dCodesPerMhz = kRasterStepsPerMhz;
inline constexpr int kKpg25dCodeAt902Mhz = 36848;
inline constexpr int kKpg25dCode928Mhz = static_cast<int>(
    kKpg25dCodeAt902Mhz + (kBandHighHundredHertz - kBandLowHundredHertz) / kRasterHundredHertz);
inline constexpr int kKpg25dMaxCode = 0xFFFF;
static_assert(kKpg25dCodesPerMhz == 80);
static_assert(kKpg25dCode928Mhz == 38928);

// The code of a frequency given exactly in hundreds of hertz (9020125 for
// 902.0125 MHz), for a whole number of raster steps within the band.
std::uint16_t Kpg25dCodeFromHundredHertz(std::int64_t hundred_hertz);

// How a record's code reads as a frequency.
inline constexpr FieldCoding kKpg25dCodeCoding{FieldCoding::Kind::kCode, kKpg25dCodeAt902Mhz,
                                               /*derived=*/false, 0};

// --- The walk ------------------------------------------------------------------

// A field the program may write: where it lies and how many bytes it takes.
struct Kpg25dField {
  std::int64_t offset = 0;
  std::int64_t width = 0;
};

// What a rule reads and writes of one record, in this order: code low byte,
// code high byte, flags.
using Kpg25dRecordBytes = std::array<std::uint8_t, 3>;

constexpr Kpg25dRecordBytes Kpg25dRecordBytesOf(std::int64_t code, std::uint8_t flags) {
  const Le16Bytes split = SplitLe16(code);
  return {split[0], split[1], flags};
}

// One group record as the file holds it.
struct Kpg25dRecord {
  int slot = 0;   // system number minus 1
  int index = 0;  // record number within the system, from 0
  std::int64_t offset = 0;
  // Every byte a read or write of the record touches lies inside the file.
  // A record that does not is still reported, with what the file holds of
  // it (0 for bytes past the end), but nothing may be written to it.
  bool inside = false;
  std::uint8_t group_number = 0;
  std::uint16_t code = 0;
  std::uint8_t flags = 0;

  Kpg25dField CodeField() const { return {offset + kKpg25dCodeLowField, kKpg25dCodeWidth}; }
  Kpg25dField FlagsField() const { return {offset + kKpg25dFlagsField, kKpg25dFlagsWidth}; }
  Kpg25dRecordBytes Bytes() const { return Kpg25dRecordBytesOf(code, flags); }

  // The record's fields: its frequency code and its flags.
  std::vector<ListedField> Fields() const {
    return {{FieldKind::kFrequency, CodeField().offset, static_cast<int>(CodeField().width),
             kKpg25dCodeCoding},
            {FieldKind::kFlags, FlagsField().offset, static_cast<int>(FlagsField().width), {}}};
  }
};

// One entry of the system table with the system's group count.
struct Kpg25dSystemEntry {
  int slot = 0;
  std::uint8_t pointer_low = 0;
  std::uint8_t pointer_high = 0;
  std::uint8_t group_count = 0;

  // Neither pointer byte is kKpg25dEmptyPointerByte.
  bool Present() const {
    return pointer_low != kKpg25dEmptyPointerByte && pointer_high != kKpg25dEmptyPointerByte;
  }
  int Pointer() const { return JoinLe16(pointer_low, pointer_high); }
  // A pointer below the base would place the records before the file.
  bool HasRecords() const { return Present() && Pointer() >= kKpg25dPointerBase; }
};

inline Kpg25dSystemEntry ReadKpg25dSystemEntry(const ByteImage& bytes, int slot) {
  Kpg25dSystemEntry entry;
  entry.slot = slot;
  entry.pointer_low = bytes.ReadByte(Kpg25dPointerLowOffset(slot));
  entry.pointer_high = bytes.ReadByte(Kpg25dPointerHighOffset(slot));
  entry.group_count = bytes.ReadByte(Kpg25dGroupCountOffset(slot));
  return entry;
}

// The record that starts at `offset`, wherever it lies.
inline Kpg25dRecord ReadKpg25dRecord(const ByteImage& bytes, std::int64_t offset) {
  Kpg25dRecord record;
  record.offset = offset;
  record.inside = bytes.Contains(offset, kKpg25dRecordUsedSpan);
  record.group_number = bytes.ReadByte(offset + kKpg25dGroupNumberField);
  record.code = static_cast<std::uint16_t>(ReadLe16(bytes, offset + kKpg25dCodeLowField));
  record.flags = bytes.ReadByte(offset + kKpg25dFlagsField);
  return record;
}

// Record `index` of a system with records, whatever its group count says.
inline Kpg25dRecord ReadKpg25dRecord(const ByteImage& bytes, const Kpg25dSystemEntry& entry,
                                     int index) {
  Kpg25dRecord record = ReadKpg25dRecord(bytes, Kpg25dRecordOffset(entry.Pointer(), index));
  record.slot = entry.slot;
  record.index = index;
  return record;
}

// A trunked system has kKpg25dTrunkedCodeHigh as the code high byte of its
// first record.
inline bool Kpg25dSystemIsTrunked(const ByteImage& bytes, const Kpg25dSystemEntry& entry) {
  return entry.Pointer() >= kKpg25dPointerBase &&
         SplitLe16(ReadKpg25dRecord(bytes, entry, 0).code)[1] == kKpg25dTrunkedCodeHigh;
}

// Sets a record's frequency, given its fields, as the editor stores a typed
// frequency and a plan its values: the code coded as the field's
// description says, and talk-around turned on, as every write turns it on.
// False, and nothing written, when the field cannot hold the value.
inline bool StoreKpg25dFrequency(ByteImage& target, const std::vector<ListedField>& fields,
                                 FieldKind kind, std::int64_t hertz) {
  const std::optional<ListedField> field = FindField(fields, kind);
  const std::optional<ListedField> flags = FindField(fields, FieldKind::kFlags);
  if (kind != FieldKind::kFrequency || !field || !flags) return false;
  if (!WriteFrequency(target, *field, hertz)) return false;
  target.WriteByte(flags->offset, target.ReadByte(flags->offset) & ~kKpg25dTalkAroundOff);
  return true;
}

// What a system is, from its entry. The dialogue reads the pointer bytes as
// they come (0 past the end): a high byte of kKpg25dEmptyPointerByte is no
// system, a low one a system without groups, whatever the group count; the
// listing tells an entry cut off by the end of the file, and a group count
// of 0, apart.
inline SystemState Kpg25dSystemStateOf(const ByteImage& bytes, const Kpg25dSystemEntry& entry) {
  SystemState state;
  const bool trunked = Kpg25dSystemIsTrunked(bytes, entry);
  if (entry.pointer_high == kKpg25dEmptyPointerByte) {
    state.offered = SpoteditSystem::kNotValid;
  } else if (entry.pointer_low == kKpg25dEmptyPointerByte) {
    state.offered = SpoteditSystem::kNoGroups;
  } else {
    state.offered = trunked ? SpoteditSystem::kTrunked : SpoteditSystem::kEditable;
  }
  // Bytes past the end read as 0, which would make a pointer or a group
  // count the file does not hold.
  if (!bytes.Contains(Kpg25dPointerLowOffset(entry.slot), kKpg25dSystemPointerSize) ||
      (entry.Present() && !bytes.Contains(Kpg25dGroupCountOffset(entry.slot)))) {
    state.listed = RecordState::kOutside;
  } else if (!entry.Present()) {
    state.listed = RecordState::kEmptySystem;
  } else if (!entry.HasRecords() || entry.group_count == 0) {
    state.listed = RecordState::kNoGroups;
  } else if (trunked) {
    state.listed = RecordState::kTrunked;
  }
  return state;
}

// The bytes that lead the walk to the records: each system's pointer and
// group count.
inline std::vector<std::int64_t> Kpg25dNavigationOffsets() {
  std::vector<std::int64_t> offsets;
  for (int slot = 0; slot < kKpg25dSystemCount; ++slot) {
    offsets.insert(offsets.end(), {Kpg25dPointerLowOffset(slot), Kpg25dPointerHighOffset(slot),
                                   Kpg25dGroupCountOffset(slot)});
  }
  return offsets;
}

// Writes exactly three bytes, in this order: code low, code high, flags.
inline void WriteKpg25dRecord(ByteImage& target, std::int64_t offset,
                              const Kpg25dRecordBytes& bytes) {
  target.WriteByte(offset + kKpg25dCodeLowField, bytes[0]);
  target.WriteByte(offset + kKpg25dCodeHighField, bytes[1]);
  target.WriteByte(offset + kKpg25dFlagsField, bytes[2]);
}

// Visits, in order, the `group_count` records of one system with records,
// each flagged whether it lies wholly inside the file.
template <typename Visit>
void ForEachKpg25dSystemRecord(const ByteImage& bytes, const Kpg25dSystemEntry& entry,
                               Visit&& visit) {
  if (!entry.HasRecords()) return;
  for (int index = 0; index < entry.group_count; ++index) {
    visit(ReadKpg25dRecord(bytes, entry, index));
  }
}

// The one walk of the file: every record of every present system, slot by
// slot, in order.
template <typename Visit>
void ForEachKpg25dRecord(const ByteImage& bytes, Visit&& visit) {
  for (int slot = 0; slot < kKpg25dSystemCount; ++slot) {
    ForEachKpg25dSystemRecord(bytes, ReadKpg25dSystemEntry(bytes, slot), visit);
  }
}

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_LAYOUT_H_
