#include "formats/core/field.h"

#include <utility>

#include "formats/core/band.h"
#include "formats/core/stored_numbers.h"

namespace rfretune {

FieldReading ReadField(const ListedField& field, std::vector<std::uint8_t> bytes) {
  FieldReading reading;
  reading.bytes = std::move(bytes);
  const FieldCoding& coding = field.coding;
  switch (coding.kind) {
    case FieldCoding::Kind::kCode: {
      const std::int64_t code =
          reading.bytes.size() >= 2 ? JoinLe16(reading.bytes[0], reading.bytes[1]) : 0;
      reading.code = code;
      reading.hertz = kBandLowHertz + (code - coding.code_at_902_mhz) * kRasterHertz;
      reading.derived = coding.derived;
      break;
    }
    case FieldCoding::Kind::kPackedDecimal: {
      if (const std::optional<std::int64_t> units = ReadPackedDecimal(reading.bytes)) {
        reading.hertz = *units * coding.hertz_per_unit;
      }
      reading.decimals = 0;
      for (std::int64_t unit = coding.hertz_per_unit; unit < kHertzPerMhz; unit *= 10) {
        ++reading.decimals;
      }
      break;
    }
    case FieldCoding::Kind::kByte:
      break;
  }
  return reading;
}

std::optional<std::vector<std::uint8_t>> EncodeFrequency(const ListedField& field,
                                                         std::int64_t hertz) {
  const FieldCoding& coding = field.coding;
  switch (coding.kind) {
    case FieldCoding::Kind::kCode: {
      if (field.width != 2 || (hertz - kBandLowHertz) % kRasterHertz != 0) return std::nullopt;
      const std::int64_t code = coding.code_at_902_mhz + (hertz - kBandLowHertz) / kRasterHertz;
      if (code < 0 || code > 0xFFFF) return std::nullopt;
      const Le16Bytes bytes = SplitLe16(code);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    case FieldCoding::Kind::kPackedDecimal: {
      if (coding.hertz_per_unit <= 0 || hertz < 0 || hertz % coding.hertz_per_unit != 0) {
        return std::nullopt;
      }
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(field.width));
      if (PackDecimalInto(hertz / coding.hertz_per_unit, bytes) != 0) return std::nullopt;
      return bytes;
    }
    case FieldCoding::Kind::kByte:
      break;
  }
  return std::nullopt;
}

std::optional<ListedField> FindField(const std::vector<ListedField>& fields, FieldKind kind) {
  for (const ListedField& field : fields) {
    if (field.kind == kind) return field;
  }
  return std::nullopt;
}

}  // namespace rfretune
