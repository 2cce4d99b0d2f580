/*
 * Turns a record field's bytes into values and values back into bytes, following the field's
 * coding: 16-bit raster codes counted from 902 MHz, or packed decimal digits of a fixed unit in
 * hertz. ReadField and EncodeFrequency are inverses for codes and digits the field can hold. The
 * Spotedit texts are built straight from the stored bytes or code, and FindField picks a record's
 * field by kind.
 */
#include "formats/core/field.h"

#include <algorithm>
#include <utility>

#include "formats/core/band.h"
#include "formats/core/stored_numbers.h"
#include "io/number_text.h"

namespace rfretune {

FieldReading ReadField(const ListedField& field, std::vector<std::uint8_t> bytes) {
  FieldReading reading;
  reading.bytes = std::move(bytes);
  const FieldCoding& coding = field.coding;
  switch (coding.kind) {
    case FieldCoding::Kind::kCode: {
      // Fewer than two bytes read as code 0. With code_at_902_mhz 100, code 180 is 80 steps of
      // 12.5 kHz, so 903 MHz.
      const std::int64_t code =
          reading.bytes.size() >= 2 ? JoinLe16(reading.bytes[0], reading.bytes[1]) : 0;
      reading.code = code;
      reading.hertz = kBandLowHertz + (code - coding.code_at_902_mhz) * kRasterHertz;
      reading.derived = coding.derived;
      break;
    }
    case FieldCoding::Kind::kPackedDecimal: {
      // Bytes that are not valid digits leave hertz empty.
      if (const std::optional<std::int64_t> units = ReadPackedDecimal(reading.bytes)) {
        reading.hertz = *units * coding.hertz_per_unit;
      }
      reading.decimals = 0;
      // Counts the decimals one unit spans: 100 Hz gives 100, 1000, 10000, 100000, so 4, and 10 Hz
      // gives 5.
      for (std::int64_t unit = coding.hertz_per_unit; unit < kHertzPerMhz; unit *= 10) {
        ++reading.decimals;
      }
      break;
    }
    // Flag and attribute bytes carry no value, so only the bytes are returned and decimals stays
    // 4.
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
      // Only a two-byte field on the 12.5 kHz raster from 902 MHz can hold a code. With
      // code_at_902_mhz 100, 902.0125 MHz encodes as 101.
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
      // Any non-zero result from PackDecimalInto refuses the value.
      if (PackDecimalInto(hertz / coding.hertz_per_unit, bytes) != 0) return std::nullopt;
      return bytes;
    }
    case FieldCoding::Kind::kByte:
      break;
  }
  return std::nullopt;
}

float CodeMhz(const FieldCoding& coding, std::int64_t code) {
  // Worked in double, then narrowed: code 140 with code_at_902_mhz 100 is 40 / 80 = 0.5, so 902.5.
  return static_cast<float>(static_cast<double>(code - coding.code_at_902_mhz) /
                                static_cast<double>(kRasterStepsPerMhz) +
                            static_cast<double>(kBandLowMhz));
}

namespace {

std::string CodeText(float mhz) {
  std::string text = NumberText(mhz);
  // Tested in this order on the text as it stands; at most one applies.
  if (text.size() == 4) {
    text += ".0000";
  } else if (text.size() == 6) {
    text += "000";
  } else if (text.size() == 7) {
    text += "00";
  } else if (text.size() == 8) {
    text += "0";
  }
  return text;
}

std::string DigitsText(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() != 4) return "";
  // For 50 12 02 09 this builds "9", "02", "12", "50", giving "9021250", shown as "902.1250".
  std::string digits = HexText(bytes[3]);
  for (int k = 2; k >= 0; --k) {
    // A byte of 10 to 15 is not packed BCD: it gets no "0" and adds a single
    // character, so 0A 00 00 90 shows as 900.000A.
    if (bytes[static_cast<std::size_t>(k)] < 10) digits += '0';
    digits += HexText(bytes[static_cast<std::size_t>(k)]);
  }
  // A top byte with two hex digits makes eight characters; the last one is dropped.
  digits.resize(std::min<std::size_t>(digits.size(), 7));
  // At least four characters: one for the top byte and one for each other.
  std::string text = digits.substr(0, 3);
  text.append(".").append(digits.substr(digits.size() - 4));
  return text;
}

}  // namespace

std::string SpoteditFrequencyText(const ListedField& field, const std::vector<std::uint8_t>& bytes) {
  switch (field.coding.kind) {
    case FieldCoding::Kind::kCode:
      return CodeText(CodeMhz(field.coding, bytes.size() >= 2 ? JoinLe16(bytes[0], bytes[1]) : 0));
    case FieldCoding::Kind::kPackedDecimal:
      return DigitsText(bytes);
    case FieldCoding::Kind::kByte:
      break;
  }
  return "";
}

std::optional<ListedField> FindField(const std::vector<ListedField>& fields, FieldKind kind) {
  for (const ListedField& field : fields) {
    // The first field of that kind wins.
    if (field.kind == kind) return field;
  }
  return std::nullopt;
}

}  // namespace rfretune
