/*
 * Checks the TK-941 frequency code in both directions against integer arithmetic: decoding a code
 * to a float and formatting its screen text, and turning a frequency in 100 Hz units back into a
 * code. ExactText and UnitsOfCode build the expected values without floating point. That lets
 * loops check every code below 1000 MHz and every 12.5 kHz step of the 902 to 928 MHz band.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {
namespace {

// " 902.0125" from 100 Hz units, by integer arithmetic only.
std::string ExactText(std::int64_t units) {
  // The remainder is padded to four digits, so 9020125 units become " 902.0125".
  char text[32];
  std::snprintf(text, sizeof text, " %lld.%04lld", static_cast<long long>(units / 10000),
                static_cast<long long>(units % 10000));
  return text;
}

// Code 0 is 441.4 MHz; each code is 125 units of 100 Hz.
std::int64_t UnitsOfCode(int code) { return 4414000 + 125 * static_cast<std::int64_t>(code); }

// Code 44688 is exactly 1000 MHz. From there on the text keeps seven significant digits and
// rounds, so 44689 (1000.0125) shows 1000.013 and 65535 (1260.5875) shows 1260.588.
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
    EXPECT_EQ(Kpg25dFrequencyText(Kpg25dDecodeFrequency(c.code)), c.text);
  }
  // The decoded float must equal the nearest float to each literal exactly, not just closely.
  EXPECT_EQ(Kpg25dDecodeFrequency(36849), 902.0125f);
  EXPECT_EQ(Kpg25dDecodeFrequency(38928), 928.0f);
}

// These are all 44688 codes from 441.4000 to 999.9875 MHz. Each must show four decimals after one
// leading space.
TEST(Kpg25dFrequencyText, EveryCodeBelow1000MhzShowsExactlyInNineCharacters) {
  for (int code = 0; code < 44688; ++code) {
    const std::string text = Kpg25dFrequencyText(Kpg25dDecodeFrequency(code));
    ASSERT_EQ(text, ExactText(UnitsOfCode(code))) << "code " << code;
  }
}

// The code is a 16-bit value whose low byte is stored first. For example, 9279875 units is code
// 38927, 0x980F, with low byte 0x0F and high byte 0x98.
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

// Codes 36848 to 38928 cover 902.0000 to 928.0000 MHz, 2081 steps. Each step must convert to its
// code and back to the exact text.
TEST(Kpg25dCodeFromHundredHertz, EveryStepOfTheBandGivesItsCodeAndShowsAsTyped) {
  for (int code = 36848; code <= 38928; ++code) {
    const std::int64_t units = UnitsOfCode(code);
    ASSERT_EQ(Kpg25dCodeFromHundredHertz(units), code) << ExactText(units);
    ASSERT_EQ(Kpg25dFrequencyText(Kpg25dDecodeFrequency(code)), ExactText(units));
  }
}

}  // namespace
}  // namespace rfretune
