// The stored numbers every family reads and writes: little-endian values
// and packed decimal digits, at their edges.
#include "formats/core/stored_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/byte_image.h"

namespace rfretune {
namespace {

TEST(StoredNumbersTest, Le16JoinsAndSplitsLowByteFirst) {
  struct Case {
    std::int64_t value;
    Le16Bytes bytes;
    int joined;  // what the bytes read back as
  };
  const Case cases[] = {
      {0, {0x00, 0x00}, 0},         {1, {0x01, 0x00}, 1},           {0xFF, {0xFF, 0x00}, 0xFF},
      {0x100, {0x00, 0x01}, 0x100}, {0x1234, {0x34, 0x12}, 0x1234}, {0xFFFF, {0xFF, 0xFF}, 0xFFFF},
      {0x10000, {0x00, 0x00}, 0},   {-1, {0xFF, 0xFF}, 0xFFFF},     {0x12345, {0x45, 0x23}, 0x2345},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLe16(c.value), c.bytes) << c.value;
    EXPECT_EQ(JoinLe16(c.bytes), c.joined) << c.value;
  }
}

TEST(StoredNumbersTest, ReadsAndWritesOneOrTwoBytesOfAnImage) {
  ByteImage image(std::vector<std::uint8_t>{0x34, 0x12, 0xAA, 0x80});
  EXPECT_EQ(ReadLe16(image, 0), 0x1234);
  EXPECT_EQ(ReadLe(image, 2, 1), 0xAA);
  EXPECT_EQ(ReadLe16(image, 2), 0x80AA);
  EXPECT_EQ(ReadLe16(image, 3), 0x0080);  // the byte past the end reads 0
  WriteLe16(image, 0, 0xBEEF);
  WriteLe(image, 2, 1, 0x1FF);  // one byte: only the low one
  WriteLe16(image, 3, 0x5566);  // the high byte falls past the end
  EXPECT_EQ(image.Bytes(), (std::vector<std::uint8_t>{0xEF, 0xBE, 0xFF, 0x66}));
}

TEST(StoredNumbersTest, PackedDecimalRoundTripsAndRefusesHalvesAboveNine) {
  EXPECT_EQ(PackDecimalPair(0), 0x00);
  EXPECT_EQ(PackDecimalPair(9), 0x09);
  EXPECT_EQ(PackDecimalPair(10), 0x10);
  EXPECT_EQ(PackDecimalPair(99), 0x99);
  struct Case {
    std::int64_t value;
    std::array<std::uint8_t, 4> bytes;  // least significant pair first
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},         {9021250, {0x50, 0x12, 0x02, 0x09}},
      {90212500, {0x00, 0x25, 0x21, 0x90}},  {99999999, {0x99, 0x99, 0x99, 0x99}},
      {123456789, {0x89, 0x67, 0x45, 0x23}},  // only the last eight digits fit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDecimal<4>(c.value), c.bytes) << c.value;
    EXPECT_EQ(ReadPackedDecimal(c.bytes), c.value % 100000000) << c.value;
  }
  for (const std::array<std::uint8_t, 2> bad :
       {std::array<std::uint8_t, 2>{0x0A, 0x00}, {0x00, 0xA0}, {0xFF, 0xFF}, {0x99, 0x9F}}) {
    EXPECT_EQ(ReadPackedDecimal(bad), std::nullopt) << int{bad[0]} << " " << int{bad[1]};
  }
  EXPECT_EQ(ReadPackedDecimal(std::span<const std::uint8_t>()), 0);
}

}  // namespace
}  // namespace rfretune
