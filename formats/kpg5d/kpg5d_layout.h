// The KPG5D data file of the TK-930 and TK-930HD, as far as the converters
// read or write it.
//
// The file holds a run of equal-sized records, each with a run of 16-bit
// frequency codes (low byte first) at its offset 6. The two radios differ
// only in where the records start, how large they are, how many there are
// and how many codes each holds: two rows of one table. There is no in-use
// marker and no flag byte; every byte outside the codes keeps its value.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_LAYOUT_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_LAYOUT_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/core/field.h"
#include "formats/core/stored_numbers.h"
#include "io/byte_image.h"

namespace rfretune {

// Within a Kpg5dRecord: the first Kpg5dFrequencyCode, and the width of one.
// Codes are in steps of 12.5 kHz, the same steps the KPG25D files use.
constexpr std::int64_t kKpg5dRecordFirstCode = 6;
constexpr std::int64_t kKpg5dFrequencyCodeWidth = 2;

struct Kpg5dLayout {
  std::int64_t first_record;  // offset of the first record in the file
  std::int64_t record_size;   // distance from one record to the next
  int record_count;
  int codes_per_record;
  std::string_view first_line;  // printed before the pass
};

enum class Kpg5dModel { kTk930, kTk930Hd };

constexpr Kpg5dLayout kKpg5dLayouts[] = {
    // TK-930 (.B80): records at 144, 208, ..., 464; codes at 6, 8, 10, 12.
    {144, 64, 6, 4, "Processing data file for TK-930.."},
    // TK-930HD (.F80): records at 554, 746, ..., 2282; codes at 6 to 24.
    {554, 192, 10, 10, "Processing data file for TK-930HD.."},
};

constexpr const Kpg5dLayout& Kpg5dLayoutOf(Kpg5dModel model) {
  return kKpg5dLayouts[static_cast<int>(model)];
}

constexpr std::int64_t Kpg5dRecordOffset(const Kpg5dLayout& layout, int record) {
  return layout.first_record + layout.record_size * record;
}

constexpr std::int64_t Kpg5dCodeOffset(const Kpg5dLayout& layout, int record, int code) {
  return Kpg5dRecordOffset(layout, record) + kKpg5dRecordFirstCode +
         kKpg5dFrequencyCodeWidth * code;
}

// One past the last byte of the last code: the length a file needs to hold
// every code.
constexpr std::int64_t Kpg5dLayoutEnd(const Kpg5dLayout& layout) {
  return Kpg5dCodeOffset(layout, layout.record_count - 1, layout.codes_per_record - 1) +
         kKpg5dFrequencyCodeWidth;
}

// The file never reads its codes as frequencies, but its ranges and shifts
// line up with the TK-940's when every code is read 1056 higher: read that
// way, code 35792 stands for 902.0000 MHz and each step is 12.5 kHz.
// Listings and previews show the megahertz so derived beside the code.
inline constexpr std::int64_t kKpg5dCodeAt902Mhz = 36848 - 1056;

// One code as the walk finds it.
struct Kpg5dCode {
  int record = 0;  // 0 to record_count - 1
  int index = 0;   // 0 to codes_per_record - 1, within its record
  // Kpg5dFrequencyCode, kKpg5dFrequencyCodeWidth bytes, low byte first.
  std::int64_t offset = 0;
  std::uint16_t code = 0;
  // Both bytes lie inside the file. A code that the end of the file cuts
  // through or lies past is still visited, with its missing bytes read as
  // 0, so that it can be named; nothing writes it.
  bool inside = false;

  // The code's one field, read as derived megahertz.
  std::vector<ListedField> Fields() const {
    const FieldCoding coding{FieldCoding::Kind::kCode, kKpg5dCodeAt902Mhz, /*derived=*/true, 0};
    return {{FieldKind::kFrequency, offset, static_cast<int>(kKpg5dFrequencyCodeWidth), coding}};
  }
};

// The one walk over a file's codes, records in order and codes in order
// within each, that is in ascending order of offset. The walk only reads,
// and nothing in the file leads it: the layout row alone places every code.
template <typename Visit>
void ForEachKpg5dCode(const ByteImage& bytes, const Kpg5dLayout& layout, Visit&& visit) {
  for (int record = 0; record < layout.record_count; ++record) {
    for (int index = 0; index < layout.codes_per_record; ++index) {
      Kpg5dCode code;
      code.record = record;
      code.index = index;
      code.offset = Kpg5dCodeOffset(layout, record, index);
      code.code = static_cast<std::uint16_t>(ReadLe16(bytes, code.offset));
      code.inside = bytes.Contains(code.offset, kKpg5dFrequencyCodeWidth);
      visit(static_cast<const Kpg5dCode&>(code));
    }
  }
}

constexpr bool CodesFitTheirRecords(const Kpg5dLayout& layout) {
  return kKpg5dRecordFirstCode + kKpg5dFrequencyCodeWidth * layout.codes_per_record <=
         layout.record_size;
}

static_assert(CodesFitTheirRecords(Kpg5dLayoutOf(Kpg5dModel::kTk930)));
static_assert(CodesFitTheirRecords(Kpg5dLayoutOf(Kpg5dModel::kTk930Hd)));
static_assert(Kpg5dCodeOffset(Kpg5dLayoutOf(Kpg5dModel::kTk930), 0, 0) == 150);
static_assert(Kpg5dCodeOffset(Kpg5dLayoutOf(Kpg5dModel::kTk930Hd), 0, 0) == 560);
static_assert(Kpg5dRecordOffset(Kpg5dLayoutOf(Kpg5dModel::kTk930), 5) == 464);
static_assert(Kpg5dRecordOffset(Kpg5dLayoutOf(Kpg5dModel::kTk930Hd), 9) == 2282);
static_assert(Kpg5dLayoutEnd(Kpg5dLayoutOf(Kpg5dModel::kTk930)) == 478);
static_assert(Kpg5dLayoutEnd(Kpg5dLayoutOf(Kpg5dModel::kTk930Hd)) == 2308);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_LAYOUT_H_
