// A field of a record, as its family describes it: what it holds (a
// frequency, receive or transmit frequency, flags, an attribute), where it
// lies, how wide it is and how its bytes code a value. Every part of the
// program that reads or writes a record's values does it through this: the
// listing and the preview read fields with ReadField, the editors store a
// frequency with WriteFrequency.
#ifndef RFRETUNE_FORMATS_CORE_FIELD_H_
#define RFRETUNE_FORMATS_CORE_FIELD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/byte_image.h"

namespace rfretune {

enum class FieldKind {
  kFrequency,
  kReceive,
  kTransmit,
  kFlags,
  kReceiveAttribute,
  kTransmitAttribute
};

// How a field's bytes read as a value.
struct FieldCoding {
  enum class Kind {
    kCode,           // 16-bit code, low byte first, in steps of 12.5 kHz
    kPackedDecimal,  // decimal digits two to a byte, least significant pair first
    kByte,           // a flag or attribute byte
  };
  Kind kind = Kind::kByte;
  // kCode: the code that stands for 902.0000 MHz.
  std::int64_t code_at_902_mhz = 0;
  // kCode: the file stores codes that it never reads as MHz; the MHz shown
  // is the one the batch rules imply.
  bool derived = false;
  // kPackedDecimal: what one unit of the stored digits is worth, in hertz.
  std::int64_t hertz_per_unit = 0;
};

struct ListedField {
  FieldKind kind = FieldKind::kFrequency;
  std::int64_t offset = 0;
  int width = 0;
  FieldCoding coding;
};

// A field's bytes and the value they stand for.
struct FieldReading {
  std::vector<std::uint8_t> bytes;
  // Frequencies: the value in hertz, when the bytes are a valid number.
  std::optional<std::int64_t> hertz;
  // kCode fields: the code itself.
  std::optional<std::int64_t> code;
  // Decimals of a megahertz the field can hold: 4, or 5 for ten hertz.
  int decimals = 4;
  bool derived = false;
};

inline std::vector<std::uint8_t> FieldBytes(const ByteImage& bytes, const ListedField& field) {
  std::vector<std::uint8_t> read;
  for (int k = 0; k < field.width; ++k) read.push_back(bytes.ReadByte(field.offset + k));
  return read;
}

FieldReading ReadField(const ListedField& field, std::vector<std::uint8_t> bytes);

// The bytes that store the frequency in the field, as its coding has it: a
// code of raster steps from 902 MHz, or decimal digits of the field's unit.
// Nothing for a field that holds no frequency, a frequency between two of
// its steps, or one its bytes cannot hold.
std::optional<std::vector<std::uint8_t>> EncodeFrequency(const ListedField& field,
                                                         std::int64_t hertz);

// Writes the frequency into the field, as EncodeFrequency codes it; false,
// and nothing written, when the field cannot hold it.
inline bool WriteFrequency(ByteImage& target, const ListedField& field, std::int64_t hertz) {
  const std::optional<std::vector<std::uint8_t>> bytes = EncodeFrequency(field, hertz);
  if (!bytes) return false;
  for (std::size_t k = 0; k < bytes->size(); ++k) {
    target.WriteByte(field.offset + static_cast<std::int64_t>(k), (*bytes)[k]);
  }
  return true;
}

// How the Spotedit screen shows a frequency field's bytes; texts the
// screens have always shown, kept as they are.
// - A code: the single-precision value nearest to 902 + (code - the code at
//   902 MHz) / 80 MHz (CodeMhz), as the console prints a number, completed
//   to four decimals: " 902.0000", " 902.5000". From 1000 MHz on the text has
//   at most three decimals (" 1000", " 1000.500"): the screen has room for
//   nine characters.
// - Packed decimal digits (four bytes): the hexadecimal text of the byte at
//   offset + 3, then of + 2, + 1 and + 0, each of the lower three behind a
//   "0" when below 10; the first 7 characters, shown as three, ".", and the
//   last four. For valid digits these are the megahertz and four decimals
//   whatever the unit: 00 25 21 90 (10 Hz) and 50 12 02 09 (100 Hz) both
//   show "902.1250".
float CodeMhz(const FieldCoding& coding, std::int64_t code);
std::string SpoteditFrequencyText(const ListedField& field, const std::vector<std::uint8_t>& bytes);

// How a family sets a frequency of a record, given the record's fields, in
// an image: the store step its editor takes, side effects included, for
// plans to take too. False, and nothing written, when the record has no
// field of that kind or the field cannot hold the value.
using FrequencyStore = bool (*)(ByteImage& image, const std::vector<ListedField>& fields,
                                FieldKind kind, std::int64_t hertz);

// The field of that kind among the fields; nothing when none is.
std::optional<ListedField> FindField(const std::vector<ListedField>& fields, FieldKind kind);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_FIELD_H_
