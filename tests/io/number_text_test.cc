/*
 * Tests the conversions between numbers and text. Floats are written with seven significant
 * digits. Decimal text, and text with an & radix prefix, is read back to a double. Values are
 * written in upper-case hex. The first text item or number item is taken from a typed line, along
 * with a count of the characters it used.
 */
#include "io/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rfretune {
namespace {

// A blank comes before a value that is not negative, and a minus before a negative one. Past seven
// significant digits the exponent form is used, with a sign and three digits: 12345678 becomes
// 1.234568e+007.
TEST(NumberTextTest, FormatsSevenSignificantDigits) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0"},
      {12.0f, " 12"},
      {-3.0f, "-3"},
      {902.0125f, " 902.0125"},
      {927.9875f, " 927.9875"},
      {928.0f, " 928"},
      {1000.5f, " 1000.5"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568e+007"},
      {1e20f, " 1e+020"},
      {0.0001f, " 0.0001"},
      {0.00001f, " 1e-005"},
      {-0.5f, "-0.5"},
      {std::numeric_limits<float>::infinity(), " inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumericValueTest, ReadsDecimalAndAmpersandForms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"  902.5", 902.5}, {"1e3", 1000}, {"1d3", 1000},     {"1D3", 1000}, {"&H10", 16},
      {"&hff", 255},      {"&O17", 15},  {"&17", 15},       {"&X1", 0},    {"&B101", 5},
      {"&H", 0},          {"&", 0},      {"12abc", 12},     {"abc", 0},    {"", 0},
      {"0x10", 16},       {"-5", -5},    {"920.1 ", 920.1},
  };
  // Equality here is exact, so text such as 920.1 must read to the very double the compiler makes
  // of that literal.
  for (const auto& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << c.text;
  // These are checked by class: NaN never equals itself, and 1e999 overflows to infinity.
  EXPECT_TRUE(std::isinf(NumericValue("inf")));
  EXPECT_TRUE(std::isinf(NumericValue("1e999")));
  EXPECT_TRUE(std::isnan(NumericValue("nan")));
}

TEST(HexTextTest, UpperCaseWithoutLeadingZeros) {
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(10), "A");
  EXPECT_EQ(HexText(255), "FF");
  EXPECT_EQ(HexText(256), "100");
  EXPECT_EQ(HexText(-1), "FFFFFFFFFFFFFFFF");
}

TEST(TextItemTest, TakesTheFirstItemOfALine) {
  const struct {
    const char* line;
    const char* item;
    std::size_t consumed;
  } cases[] = {
      {"  abc", "abc", 5},
      {"abc ", "abc ", 4},
      {"\t radio.900 ", "radio.900 ", 12},
      {"a,b.900", "a", 2},
      {",x", "", 1},
      {"\"a, b\" tail,next", "a, b", 12},
      {"ab\"c", "ab\"c", 4},
      {"\"unclosed, quote", "unclosed, quote", 16},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    // Starting at 99 makes a call that leaves consumed unset fail, even where the expected count
    // is 0.
    std::size_t consumed = 99;
    EXPECT_EQ(TextItem(c.line, &consumed), c.item) << c.line;
    EXPECT_EQ(consumed, c.consumed) << c.line;
  }
  EXPECT_EQ(TextItem(std::string(5000, 'x')).size(), 4096u);
}

TEST(NumberItemTest, ValuesOfTypedNumbers) {
  const struct {
    const char* line;
    float value;
  } cases[] = {
      {"  902.5", 902.5f},
      {"902 5", 902},
      {"902,5", 902},
      {"1.5e2", 150},
      {"1e3", 1000},
      {"1d3", 1000},
      {"12abc", 12},
      {"-5", -5},
      {"+7", 7},
      {"&H10", 16},
      {"&H1D", 29},  // a d after & stays a hexadecimal digit
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"\"9 5\"", 9},
      {"123456789012345678", 123456789012345678.0f},
      {"1234567890123456789", 1234567890123456789.0f},
      {"2.5", 2.5f},
  };
  // Each case runs through both NumberItem and NumberItemValue. For example, "902 5" ends at the
  // blank and gives 902, while the quoted "9 5" gives 9.
  for (const auto& c : cases) EXPECT_EQ(NumberItemValue(NumberItem(c.line)), c.value) << c.line;
}

TEST(NumberItemTest, StopsAtBlankTabOrCommaAndKeepsSixtySevenCharacters) {
  std::size_t consumed = 0;
  EXPECT_EQ(NumberItem("  12 34", &consumed), "12");
  EXPECT_EQ(consumed, 4u);  // the blank stays for a following item
  EXPECT_EQ(NumberItem("12,34", &consumed), "12");
  EXPECT_EQ(consumed, 3u);
  // The quotes are dropped and the comma inside them is kept, so "1, 2"3 reads as 1, 23 and uses
  // all seven characters.
  EXPECT_EQ(NumberItem("\"1, 2\"3", &consumed), "1, 23");
  EXPECT_EQ(NumberItem(std::string(100, '7')).size(), 67u);
}

}  // namespace
}  // namespace rfretune
