#include "formats/kpg25d/kpg25d_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "formats/kpg25d/kpg25d_fixtures.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::ReadFileBytes;
using testing::TempDir;

// slot, index, offset, wholly inside, group number, code, flags
using Visit = std::tuple<int, int, std::int64_t, bool, int, int, int>;

std::vector<Visit> WalkOf(const Bytes& bytes) {
  std::vector<Visit> visits;
  ForEachKpg25dRecord(ByteImage(bytes), [&](const Kpg25dRecord& r) {
    visits.emplace_back(r.slot, r.index, r.offset, r.inside, r.group_number, r.code, r.flags);
  });
  return visits;
}

// Systems that have records and systems that must yield none, in one file
// of `size` bytes whose last record ends its flag byte at offset 594.
Bytes WalkFixture(std::size_t size) {
  Kpg25dImage image(size);
  // Pointer 0x6700 addresses offset 278; records follow every 19 bytes.
  image.SetPointerBytes(0, 0x00, 0x67).SetGroupCount(0, 3);
  image.SetRecord(278, {11, 0x1234, 0x02}).SetRecord(297, {12, 39489, 0x06});
  image.SetRecord(316, {13, 0xFFFF, 0xFF});
  // Empty slots, by either pointer byte, with records where they would point.
  image.SetPointerBytes(1, 0xFF, 0x67).SetGroupCount(1, 2);
  image.SetPointerBytes(2, 0x00, 0xFF).SetGroupCount(2, 2);
  // Pointer 26089 would place its records one byte before the file.
  image.SetPointerBytes(3, 0xE9, 0x65).SetGroupCount(3, 2);
  image.AddSystem(4, 450, {});  // group count 0
  image.AddSystem(5, 566, {{21, 36848, 0x00}, {22, 38928, 0x04}});
  image.AddSystem(31, 400, {{31, 36849, 0x01}});
  return image.Bytes();
}

TEST(Kpg25dWalk, VisitsPresentSystemsInSlotOrder) {
  EXPECT_EQ(WalkOf(WalkFixture(595)), (std::vector<Visit>{
                                          {0, 0, 278, true, 11, 0x1234, 0x02},
                                          {0, 1, 297, true, 12, 39489, 0x06},
                                          {0, 2, 316, true, 13, 0xFFFF, 0xFF},
                                          {5, 0, 566, true, 21, 36848, 0x00},
                                          {5, 1, 585, true, 22, 38928, 0x04},
                                          {31, 0, 400, true, 31, 36849, 0x01},
                                      }));
}

TEST(Kpg25dWalk, ReportsARecordWhoseFlagByteLiesPastTheEndAsNotInside) {
  const std::vector<Visit> visits = WalkOf(WalkFixture(594));
  ASSERT_EQ(visits.size(), 6u);
  EXPECT_EQ(std::get<2>(visits[3]), 566);
  EXPECT_TRUE(std::get<3>(visits[3]));
  // Its flag byte, past the end, reads as 0.
  EXPECT_EQ(visits[4], (Visit{5, 1, 585, false, 22, 38928, 0x00}));
  EXPECT_EQ(std::get<0>(visits[5]), 31);
}

TEST(Kpg25dWalk, FindsNothingInFilesTooShortForTheTable) {
  EXPECT_TRUE(WalkOf({}).empty());
  EXPECT_TRUE(WalkOf(Kpg25dImage(60).Bytes()).empty());
}

TEST(WriteKpg25dRecord, WritesCodeAndFlagsOnly) {
  Kpg25dImage image(400);
  image.AddSystem(0, 278, {{7, 39489, 0x06}});
  ByteImage written(image.Bytes());
  WriteKpg25dRecord(written, 278, {36927 & 0xFF, 36927 >> 8, 0x04});
  EXPECT_EQ(written.Bytes(), image.SetCode(278, 36927, 0x04).Bytes());
}

// ---------------------------------------------------------------------------
// The frequency code.

// " 902.0125" from 100 Hz units, by integer arithmetic only.
std::string ExactText(std::int64_t units) {
  char text[32];
  std::snprintf(text, sizeof text, " %lld.%04lld", static_cast<long long>(units / 10000),
                static_cast<long long>(units % 10000));
  return text;
}

// Code 0 is 441.4 MHz; each code is 125 units of 100 Hz.
std::int64_t UnitsOfCode(int code) { return 4414000 + 125 * static_cast<std::int64_t>(code); }

// The Spotedit screen's text of the code in a record's frequency field.
std::string ScreenText(int code) {
  Kpg25dRecord record;
  const ListedField field = *FindField(record.Fields(), FieldKind::kFrequency);
  const Le16Bytes bytes = SplitLe16(code);
  return SpoteditFrequencyText(field, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

float Mhz(int code) { return CodeMhz(kKpg25dCodeCoding, code); }

TEST(Kpg25dFrequencyText, ShowsEdgeCodes) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {36848, " 902.0000"},  // 0x8FF0
      {36849, " 902.0125"},  // 0x8FF1
      {36888, " 902.5000"},  // number text " 902.5", completed with "000"
      {38927, " 927.9875"},
      {38928, " 928.0000"},  // 0x9810
      {0, " 441.4000"},
      {44687, " 999.9875"},
      // From 1000 MHz on, seven significant digits leave three decimals.
      {44688, " 1000"},
      {44728, " 1000.500"},
      {44689, " 1000.013"},
      {65535, " 1260.588"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ScreenText(c.code), c.text);
  }
  EXPECT_EQ(Mhz(36849), 902.0125f);
  EXPECT_EQ(Mhz(38928), 928.0f);
}

TEST(Kpg25dFrequencyText, EveryCodeBelow1000MhzShowsExactlyInNineCharacters) {
  for (int code = 0; code < 44688; ++code) {
    const std::string text = ScreenText(code);
    ASSERT_EQ(text, ExactText(UnitsOfCode(code))) << "code " << code;
  }
}

TEST(Kpg25dCodeFromHundredHertz, GivesEdgeCodes) {
  const struct {
    std::int64_t hundred_hertz;
    int low;
    int high;
  } cases[] = {
      {9279875, 0x0F, 0x98},
      {9020125, 0xF1, 0x8F},
      {9280000, 0x10, 0x98},
      {9020000, 0xF0, 0x8F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hundred_hertz);
    const std::uint16_t code = Kpg25dCodeFromHundredHertz(c.hundred_hertz);
    EXPECT_EQ(code & 0xFF, c.low);
    EXPECT_EQ(code >> 8, c.high);
  }
}

TEST(Kpg25dCodeFromHundredHertz, EveryStepOfTheBandGivesItsCodeAndShowsAsTyped) {
  for (int code = 36848; code <= 38928; ++code) {
    const std::int64_t units = UnitsOfCode(code);
    ASSERT_EQ(Kpg25dCodeFromHundredHertz(units), code) << ExactText(units);
    ASSERT_EQ(ScreenText(code), ExactText(units));
  }
}

}  // namespace
}  // namespace rfretune
