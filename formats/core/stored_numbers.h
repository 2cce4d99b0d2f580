// How the families' files store numbers: unsigned little-endian values of
// one or two bytes (codes, pointers, counts), and frequencies as packed
// decimal digits, two to a byte, the least significant pair first. Every
// family reads and writes its numbers through these, so that no byte is
// joined or split by hand anywhere else.
#ifndef RFRETUNE_FORMATS_CORE_STORED_NUMBERS_H_
#define RFRETUNE_FORMATS_CORE_STORED_NUMBERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "io/byte_image.h"

namespace rfretune {

// --- Little-endian ---------------------------------------------------------
using Le16Bytes = std::array<std::uint8_t, 2>;  // low byte, then high byte

constexpr int JoinLe16(std::uint8_t low, std::uint8_t high) { return low | high << 8; }
constexpr int JoinLe16(const Le16Bytes& bytes) { return JoinLe16(bytes[0], bytes[1]); }
// The low 16 bits of the value (so -1 gives FF FF and 65536 gives 00 00).
constexpr Le16Bytes SplitLe16(std::int64_t value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF)};
}

// The value of the `width` bytes (1 or 2) at the offset of a file's image
// (bytes outside the file read 0, as the image has it).
inline int ReadLe(const ByteImage& bytes, std::int64_t offset, int width) {
  return width >= 2 ? JoinLe16(bytes.ReadByte(offset), bytes.ReadByte(offset + 1))
                    : bytes.ReadByte(offset);
}
inline int ReadLe16(const ByteImage& bytes, std::int64_t offset) {
  return ReadLe(bytes, offset, 2);
}

// Writes the low `width` bytes (1 or 2) of the value, low byte first.
inline void WriteLe(ByteImage& target, std::int64_t offset, int width, std::int64_t value) {
  const Le16Bytes split = SplitLe16(value);
  target.WriteByte(offset, split[0]);
  if (width >= 2) target.WriteByte(offset + 1, split[1]);
}
inline void WriteLe16(ByteImage& target, std::int64_t offset, std::int64_t value) {
  WriteLe(target, offset, 2, value);
}

// --- Packed decimal --------------------------------------------------------
// One byte holds two decimal digits, the tens in its high half.
constexpr std::uint8_t PackDecimalPair(int pair) {
  return static_cast<std::uint8_t>(16 * (pair / 10) + pair % 10);
}
constexpr bool IsDecimalPair(std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0xF) <= 9; }
constexpr int UnpackDecimalPair(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 0xF); }

// The number the digits stand for, the least significant pair first; none
// when a byte holds a half above 9.
constexpr std::optional<std::int64_t> ReadPackedDecimal(std::span<const std::uint8_t> bytes) {
  std::int64_t value = 0;
  for (std::size_t k = bytes.size(); k-- > 0;) {
    if (!IsDecimalPair(bytes[k])) return std::nullopt;
    value = value * 100 + UnpackDecimalPair(bytes[k]);
  }
  return value;
}

// Fills the bytes with the value's last decimal digits, the least
// significant pair first; returns what is left above them, 0 when the
// whole value fits.
constexpr std::int64_t PackDecimalInto(std::int64_t value, std::span<std::uint8_t> bytes) {
  for (std::uint8_t& byte : bytes) {
    byte = PackDecimalPair(static_cast<int>(value % 100));
    value /= 100;
  }
  return value;
}

// The value's last 2 * N decimal digits, the least significant pair first.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> PackDecimal(std::int64_t value) {
  std::array<std::uint8_t, N> bytes{};
  PackDecimalInto(value, bytes);
  return bytes;
}

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_STORED_NUMBERS_H_
