// Layout of the .DAT data files of the two programming programs that save
// them: KPG49D (TK-481 and TK-981, shown as "TK-x81") and KPG35D (TK-481).
//
// Both variants hold up to 32 systems. A 32-entry system table points at
// each present system's base P; the system's group records follow P, 32
// bytes apart. What differs between the variants (signature, where the
// group count and trunk marker lie, the unit of a stored frequency, the
// frequency attributes and every text) is gathered in one
// `DatVariantDescription` per variant, and the batch rules in one table per
// variant (dat_rules.h), so that one file type's run, one batch and one editor
// serve both.
//
// All offsets are 0-based byte offsets from the start of the file.
#ifndef RFRETUNE_FORMATS_DAT_DAT_LAYOUT_H_
#define RFRETUNE_FORMATS_DAT_DAT_LAYOUT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/core/band.h"
#include "formats/core/field.h"
#include "formats/core/record_state.h"
#include "formats/core/stored_numbers.h"
#include "io/byte_image.h"

namespace rfretune {

// --- Signature -------------------------------------------------------------
// Two characters of the program's name stored at offsets 3 and 4: "49" for
// KPG49D, "35" for KPG35D. Nothing else tells the variants apart.
inline constexpr std::int64_t kDatSignatureOffset = 3;
inline constexpr std::int64_t kDatSignatureSize = 2;

// --- System table ----------------------------------------------------------
// 32 entries of an unsigned 16-bit value, low byte first, at 50 to 113. An
// entry with a byte of 255 belongs to an absent system. For a present
// system the base is P = 256 * high + low + 51.
inline constexpr int kDatSystemCount = 32;
inline constexpr std::int64_t kDatSystemTableOffset = 50;
inline constexpr std::int64_t kDatSystemEntrySize = 2;
inline constexpr std::int64_t kDatSystemBaseBias = 51;
inline constexpr std::uint8_t kDatAbsentSystemByte = 255;
static_assert(kDatSystemTableOffset + kDatSystemCount * kDatSystemEntrySize == 114);

// --- Per-system tables of KPG35D -------------------------------------------
// KPG35D keeps each system's group count and trunk marker in two 32-byte
// tables right after the system table; KPG49D keeps them at P and P + 1.
inline constexpr std::int64_t kKpg35dGroupCountTableOffset = 114;   // 114 to 145
inline constexpr std::int64_t kKpg35dTrunkMarkerTableOffset = 146;  // 146 to 177
static_assert(kKpg35dGroupCountTableOffset ==
              kDatSystemTableOffset + kDatSystemCount * kDatSystemEntrySize);
static_assert(kKpg35dTrunkMarkerTableOffset == kKpg35dGroupCountTableOffset + kDatSystemCount);
inline constexpr std::int64_t kKpg49dGroupCountFromBase = 0;
inline constexpr std::int64_t kKpg49dTrunkMarkerFromBase = 1;

// A trunk marker of 255 marks a conventional system; any other value a
// trunked one, whose groups the editor does not offer.
inline constexpr std::uint8_t kDatConventionalMarker = 255;

// --- Group record ----------------------------------------------------------
// Record j of a system has its origin at R = P + 32 * j. The fields lie
// after the origin:
//   R + 31       group number, 1 to 240 in use
//   R + 32 .. 35 receive frequency, a frequency code (below)
//   R + 36 .. 39 transmit frequency, a frequency code
//   R + 40       receive frequency attribute   (KPG49D only)
//   R + 41       transmit frequency attribute  (KPG49D only)
// Every other byte of a record is left as it is.
inline constexpr std::int64_t kDatRecordStride = 32;
inline constexpr std::int64_t kDatGroupNumberFromOrigin = 31;
inline constexpr std::int64_t kDatFrequencyFromOrigin = 32;  // receive; transmit follows
inline constexpr std::int64_t kDatFrequencySize = 4;
inline constexpr std::int64_t kDatAttributeFromOrigin = 40;  // receive; transmit follows
inline constexpr int kDatFirstGroupNumber = 1;
inline constexpr int kDatLastGroupNumber = 240;
static_assert(kDatGroupNumberFromOrigin + 1 == kDatFrequencyFromOrigin);
static_assert(kDatFrequencyFromOrigin + 2 * kDatFrequencySize == kDatAttributeFromOrigin);
static_assert(kDatAttributeFromOrigin + 2 - kDatGroupNumberFromOrigin <= kDatRecordStride);

// A KPG49D frequency whose attribute is 51 is marked 50 whenever the
// program moves or sets it; no other attribute value is touched.
inline constexpr std::uint8_t kDatAttributeBefore = 51;
inline constexpr std::uint8_t kDatAttributeAfter = 50;

// --- Frequency code --------------------------------------------------------
// Eight decimal digits, two per byte with the first digit of a pair in the
// high nibble (packed BCD); the most significant pair lies at start + 3.
// KPG49D counts 10 Hz (digits 90212500 for 902.1250 MHz, stored 00 25 21 90);
// KPG35D counts 100 Hz behind a leading 0 (digits 09021250, stored 50 12 02 09).
// The batch only looks at the two upper bytes, "low" at start + 2 and
// "high" at start + 3, which hold the whole megahertz.
inline constexpr std::int64_t kDatMhzLowFromStart = 2;
inline constexpr std::int64_t kDatMhzHighFromStart = 3;

using DatFrequencyCode = std::array<std::uint8_t, 4>;  // bytes at start .. start + 3

// Receive and transmit: the order of the fields in a record.
enum class DatRole { kReceive = 0, kTransmit = 1 };
inline constexpr DatRole kDatRoles[] = {DatRole::kReceive, DatRole::kTransmit};

constexpr FieldKind DatFrequencyKind(DatRole role) {
  return role == DatRole::kReceive ? FieldKind::kReceive : FieldKind::kTransmit;
}
constexpr FieldKind DatAttributeKind(DatRole role) {
  return role == DatRole::kReceive ? FieldKind::kReceiveAttribute : FieldKind::kTransmitAttribute;
}

// --- Variant description ---------------------------------------------------
// Where a per-system byte lies: at an offset from the system base P, or in
// a table indexed by the system index i = s - 1.
struct DatSystemByte {
  bool from_base;
  std::int64_t offset;
};

struct DatVariantDescription {
  std::string_view name;
  std::array<std::uint8_t, kDatSignatureSize> signature;  // bytes at 3 and 4
  DatSystemByte group_count;
  DatSystemByte trunk_marker;
  // Whether records carry the two frequency attributes after the codes.
  bool has_attributes;
  // What one unit of the eight stored digits is worth, in hertz.
  std::int64_t hertz_per_code_unit;
};

inline constexpr DatVariantDescription kKpg49dDescription{
    .name = "KPG49D",
    .signature = {'4', '9'},
    .group_count = {true, kKpg49dGroupCountFromBase},
    .trunk_marker = {true, kKpg49dTrunkMarkerFromBase},
    .has_attributes = true,
    .hertz_per_code_unit = 10,
};

inline constexpr DatVariantDescription kKpg35dDescription{
    .name = "KPG35D",
    .signature = {'3', '5'},
    .group_count = {false, kKpg35dGroupCountTableOffset},
    .trunk_marker = {false, kKpg35dTrunkMarkerTableOffset},
    .has_attributes = false,
    .hertz_per_code_unit = 100,
};

// In the order they are recognised: a file is KPG35D only when it is not
// KPG49D.
inline constexpr const DatVariantDescription* kDatVariants[] = {&kKpg49dDescription,
                                                                &kKpg35dDescription};

// --- Offsets ---------------------------------------------------------------
// System numbers run from 1 to 32.
constexpr std::int64_t DatSystemEntryOffset(int system_number) {
  return kDatSystemTableOffset + kDatSystemEntrySize * (system_number - 1);
}

// The base P of a present system from its entry's two bytes.
constexpr std::int64_t DatSystemBase(std::uint8_t low, std::uint8_t high) {
  return JoinLe16(low, high) + kDatSystemBaseBias;
}

constexpr std::int64_t DatSystemByteOffset(DatSystemByte where, int system_number,
                                           std::int64_t base) {
  return where.from_base ? base + where.offset : where.offset + (system_number - 1);
}

constexpr std::int64_t DatGroupCountOffset(const DatVariantDescription& variant, int system_number,
                                           std::int64_t base) {
  return DatSystemByteOffset(variant.group_count, system_number, base);
}

constexpr std::int64_t DatTrunkMarkerOffset(const DatVariantDescription& variant, int system_number,
                                            std::int64_t base) {
  return DatSystemByteOffset(variant.trunk_marker, system_number, base);
}

constexpr std::int64_t DatRecordOrigin(std::int64_t base, int record_index) {
  return base + kDatRecordStride * record_index;
}

constexpr std::int64_t DatGroupNumberOffset(std::int64_t origin) {
  return origin + kDatGroupNumberFromOrigin;
}

// The first byte (start) of a record's receive or transmit frequency code.
constexpr std::int64_t DatFrequencyOffset(std::int64_t origin, DatRole role) {
  return origin + kDatFrequencyFromOrigin + kDatFrequencySize * static_cast<int>(role);
}

constexpr std::int64_t DatAttributeOffset(std::int64_t origin, DatRole role) {
  return origin + kDatAttributeFromOrigin + static_cast<int>(role);
}

// The bytes of a record the program reads or writes run from the group
// number to the last field of the variant.
constexpr std::int64_t DatRecordFirstByte(std::int64_t origin) {
  return DatGroupNumberOffset(origin);
}
constexpr std::int64_t DatRecordUsedSize(const DatVariantDescription& variant) {
  return (variant.has_attributes ? kDatAttributeFromOrigin + 2
                                 : kDatFrequencyFromOrigin + 2 * kDatFrequencySize) -
         kDatGroupNumberFromOrigin;
}
static_assert(DatRecordUsedSize(kKpg49dDescription) == 11);
static_assert(DatRecordUsedSize(kKpg35dDescription) == 9);

// --- Frequency conversions -------------------------------------------------
// The code of a frequency given exactly in hundreds of hertz, in the
// variant's unit: each pair of the eight digits, most significant first,
// becomes the byte 16 * (pair / 10) + pair % 10, the first pair stored at
// start + 3.
DatFrequencyCode DatEncodeFrequency(const DatVariantDescription& variant,
                                    std::int64_t hundred_hertz);
// Every four-decimal frequency below 1000 MHz fits the eight digits.
static_assert(9999999 * 100 / kKpg49dDescription.hertz_per_code_unit < 100000000);
static_assert(9999999 * 100 / kKpg35dDescription.hertz_per_code_unit < 100000000);

// --- Walk ------------------------------------------------------------------
// The one walk from the system table to the group records, over a file's
// image: the one the session read for the batch and the editor, one built
// for the builders, the fuzz oracle and the tests.
//
// Only bytes inside the file are trusted. A system whose table entry does
// not lie wholly inside the file counts as absent, and a group count
// outside it as no records. A record is usable only when every byte the
// program reads or writes in it (group number to the last field of the
// variant) lies inside the file; one that does not is still reported, with
// `inside` false, and nothing may be written to it.

// The signature's variant, or nullptr for a file of neither variant (a file
// of fewer than five bytes included).
inline const DatVariantDescription* RecognizeDatVariant(const ByteImage& bytes) {
  if (!bytes.Contains(kDatSignatureOffset, kDatSignatureSize)) return nullptr;
  const std::uint8_t first = bytes.ReadByte(kDatSignatureOffset);
  const std::uint8_t second = bytes.ReadByte(kDatSignatureOffset + 1);
  for (const DatVariantDescription* variant : kDatVariants) {
    if (first == variant->signature[0] && second == variant->signature[1]) return variant;
  }
  return nullptr;
}

struct DatSystemEntry {
  int number = 0;       // 1 to 32
  bool inside = false;  // both bytes lie inside the file
  std::uint8_t low = 0;
  std::uint8_t high = 0;

  bool Present() const {
    return inside && low != kDatAbsentSystemByte && high != kDatAbsentSystemByte;
  }
  std::int64_t Base() const { return DatSystemBase(low, high); }
};

inline DatSystemEntry ReadDatSystemEntry(const ByteImage& bytes, int system_number) {
  DatSystemEntry entry;
  entry.number = system_number;
  const std::int64_t offset = DatSystemEntryOffset(system_number);
  entry.inside = bytes.Contains(offset, kDatSystemEntrySize);
  if (entry.inside) {
    entry.low = bytes.ReadByte(offset);
    entry.high = bytes.ReadByte(offset + 1);
  }
  return entry;
}

// The trunk marker of a present system; nothing when it lies outside the
// file.
inline std::optional<std::uint8_t> ReadDatTrunkMarker(const ByteImage& bytes,
                                                      const DatVariantDescription& variant,
                                                      const DatSystemEntry& entry) {
  const std::int64_t offset = DatTrunkMarkerOffset(variant, entry.number, entry.Base());
  if (!bytes.Contains(offset)) return std::nullopt;
  return bytes.ReadByte(offset);
}

// What a system is, from its entry and trunk marker. The dialogue offers
// no system whose high byte marks it absent, finds no groups in one whose
// low byte does or whose marker lies past the end, and reads the marker
// whatever the group count; the listing tells every absent system, and a
// group count past the end, apart.
inline SystemState DatSystemStateOf(const ByteImage& bytes, const DatVariantDescription& variant,
                                    const DatSystemEntry& entry) {
  SystemState state;
  if (!entry.inside || entry.high == kDatAbsentSystemByte) {
    state.offered = SpoteditSystem::kNotValid;
  } else if (entry.low == kDatAbsentSystemByte) {
    state.offered = SpoteditSystem::kNoGroups;
  } else {
    const std::optional<std::uint8_t> marker = ReadDatTrunkMarker(bytes, variant, entry);
    if (!marker) {
      state.offered = SpoteditSystem::kNoGroups;
    } else if (*marker != kDatConventionalMarker) {
      state.offered = SpoteditSystem::kTrunked;
    } else {
      state.offered = SpoteditSystem::kEditable;
    }
  }
  if (!entry.inside) {
    state.listed = RecordState::kOutside;
  } else if (!entry.Present()) {
    state.listed = RecordState::kEmptySystem;
  } else if (!bytes.Contains(DatGroupCountOffset(variant, entry.number, entry.Base()))) {
    // The walk takes a group count past the end as no records; the file
    // does not say how many the system has.
    state.listed = RecordState::kOutside;
  } else if (state.offered == SpoteditSystem::kTrunked) {
    state.listed = RecordState::kTrunked;
  }
  return state;
}

// A field the program may write: where it lies and how many bytes it takes.
struct DatField {
  std::int64_t offset = 0;
  std::int64_t width = 0;
};

// One group record as the file holds it.
struct DatRecord {
  int system_number = 0;
  int index = 0;  // record number within the system, from 0
  std::int64_t origin = 0;
  bool inside = false;  // every byte the program uses lies inside the file
  bool has_attributes = false;
  std::int64_t hertz_per_code_unit = 0;  // the variant's
  std::uint8_t group_number = 0;
  std::array<DatFrequencyCode, 2> codes{};   // by DatRole
  std::array<std::uint8_t, 2> attributes{};  // by DatRole; KPG49D only

  const DatFrequencyCode& Code(DatRole role) const { return codes[static_cast<int>(role)]; }
  DatField FrequencyField(DatRole role) const {
    return {DatFrequencyOffset(origin, role), kDatFrequencySize};
  }
  // Width 0 for a variant without attributes.
  DatField AttributeField(DatRole role) const {
    return {DatAttributeOffset(origin, role), has_attributes ? 1 : 0};
  }

  // The record's fields: receive and transmit frequency, in packed decimal
  // digits of the variant's unit, then, in KPG49D, their attributes.
  std::vector<ListedField> Fields() const {
    const FieldCoding digits{FieldCoding::Kind::kPackedDecimal, 0, false, hertz_per_code_unit};
    std::vector<ListedField> fields;
    for (DatRole role : kDatRoles) {
      const DatField field = FrequencyField(role);
      fields.push_back(
          {DatFrequencyKind(role), field.offset, static_cast<int>(field.width), digits});
    }
    for (DatRole role : kDatRoles) {
      const DatField field = AttributeField(role);
      if (field.width == 0) continue;
      fields.push_back({DatAttributeKind(role), field.offset, static_cast<int>(field.width), {}});
    }
    return fields;
  }
};

// The bytes that lead the walk to the records: the signature and the
// system table, and, in a file of either variant, each present system's
// group count and trunk marker.
inline std::vector<std::int64_t> DatNavigationOffsets(const ByteImage& bytes) {
  std::vector<std::int64_t> offsets;
  for (std::int64_t at = 0; at < kDatSystemTableOffset + kDatSystemCount * kDatSystemEntrySize;
       ++at) {
    offsets.push_back(at);
  }
  const DatVariantDescription* variant = RecognizeDatVariant(bytes);
  if (variant == nullptr) return offsets;
  for (int number = 1; number <= kDatSystemCount; ++number) {
    const DatSystemEntry entry = ReadDatSystemEntry(bytes, number);
    if (!entry.Present()) continue;
    offsets.push_back(DatGroupCountOffset(*variant, number, entry.Base()));
    offsets.push_back(DatTrunkMarkerOffset(*variant, number, entry.Base()));
  }
  return offsets;
}

// True when every byte the program uses of the record lies inside the file.
inline bool DatRecordInside(const ByteImage& bytes, const DatVariantDescription& variant,
                            std::int64_t origin) {
  return bytes.Contains(DatRecordFirstByte(origin), DatRecordUsedSize(variant));
}

// The record whose origin is `origin`, wherever it lies.
inline DatRecord ReadDatRecord(const ByteImage& bytes, const DatVariantDescription& variant,
                               std::int64_t origin) {
  DatRecord record;
  record.origin = origin;
  record.inside = DatRecordInside(bytes, variant, origin);
  record.has_attributes = variant.has_attributes;
  record.hertz_per_code_unit = variant.hertz_per_code_unit;
  record.group_number = bytes.ReadByte(DatGroupNumberOffset(origin));
  for (DatRole role : kDatRoles) {
    const int r = static_cast<int>(role);
    const std::int64_t start = DatFrequencyOffset(origin, role);
    for (std::size_t k = 0; k < record.codes[r].size(); ++k) {
      record.codes[r][k] = bytes.ReadByte(start + static_cast<std::int64_t>(k));
    }
    if (variant.has_attributes)
      record.attributes[r] = bytes.ReadByte(DatAttributeOffset(origin, role));
  }
  return record;
}

// Calls visit(index, origin) for each of the group count's records of a
// present system, in record order, index from 0. The count is read once,
// before the first record.
template <typename Visit>
void ForEachDatSystemOrigin(const ByteImage& bytes, const DatVariantDescription& variant,
                            const DatSystemEntry& entry, Visit&& visit) {
  if (!entry.Present()) return;
  const std::int64_t base = entry.Base();
  const std::int64_t count_offset = DatGroupCountOffset(variant, entry.number, base);
  const int count = bytes.Contains(count_offset) ? bytes.ReadByte(count_offset) : 0;
  for (int j = 0; j < count; ++j) visit(j, DatRecordOrigin(base, j));
}

// Calls visit(record) for each record of a present system, in record order,
// each read when its turn comes.
template <typename Visit>
void ForEachDatSystemRecord(const ByteImage& bytes, const DatVariantDescription& variant,
                            const DatSystemEntry& entry, Visit&& visit) {
  ForEachDatSystemOrigin(bytes, variant, entry, [&](int index, std::int64_t origin) {
    DatRecord record = ReadDatRecord(bytes, variant, origin);
    record.system_number = entry.number;
    record.index = index;
    visit(record);
  });
}

// The one walk of the file: each record of each present system, systems 1
// to 32 in order, as visit(system_number, index, origin) for a caller that
// reads the records itself. Each entry is read when its system's turn
// comes; a caller that changes the file finds every record before it
// changes any.
template <typename Visit>
void ForEachDatRecordOrigin(const ByteImage& bytes, const DatVariantDescription& variant,
                            Visit&& visit) {
  for (int system_number = 1; system_number <= kDatSystemCount; ++system_number) {
    ForEachDatSystemOrigin(
        bytes, variant, ReadDatSystemEntry(bytes, system_number),
        [&](int index, std::int64_t origin) { visit(system_number, index, origin); });
  }
}

// The same walk, each record read when its turn comes.
template <typename Visit>
void ForEachDatRecord(const ByteImage& bytes, const DatVariantDescription& variant, Visit&& visit) {
  for (int system_number = 1; system_number <= kDatSystemCount; ++system_number) {
    ForEachDatSystemRecord(bytes, variant, ReadDatSystemEntry(bytes, system_number), visit);
  }
}

// A KPG49D attribute of kDatAttributeBefore becomes kDatAttributeAfter,
// wherever the program moves or sets a frequency, moved or not.
inline void MarkDatAttributeAt(ByteImage& target, std::int64_t offset) {
  if (target.ReadByte(offset) == kDatAttributeBefore) target.WriteByte(offset, kDatAttributeAfter);
}

inline void MarkDatAttribute(ByteImage& target, const DatVariantDescription& variant,
                             std::int64_t origin, DatRole role) {
  if (variant.has_attributes) MarkDatAttributeAt(target, DatAttributeOffset(origin, role));
}

// Sets one direction's frequency of a record, given its fields, as the
// editor stores a typed frequency and a plan its values: the field coded
// as its description says, and that direction's attribute, if the variant
// has attributes, marked as every move marks it. False, and nothing
// written, when the record has no such field or it cannot hold the value.
inline bool StoreDatFrequency(ByteImage& target, const std::vector<ListedField>& fields,
                              FieldKind kind, std::int64_t hertz) {
  if (kind != FieldKind::kReceive && kind != FieldKind::kTransmit) return false;
  const std::optional<ListedField> field = FindField(fields, kind);
  if (!field || !WriteFrequency(target, *field, hertz)) return false;
  const std::optional<ListedField> attribute =
      FindField(fields, kind == FieldKind::kReceive ? FieldKind::kReceiveAttribute
                                                    : FieldKind::kTransmitAttribute);
  if (attribute) MarkDatAttributeAt(target, attribute->offset);
  return true;
}

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_LAYOUT_H_
