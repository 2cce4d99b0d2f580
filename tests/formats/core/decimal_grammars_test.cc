// The two decimal grammars: the editor's reply, read as its users have
// always typed it, and a plan's frequency cell, read strictly; and the
// texts on which they part.
#include "formats/core/decimal_grammars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace rfretune {
namespace {

TEST(EditorReplyTest, PlainDecimalsOnlyAndExactly) {
  const struct {
    const char* reply;
    std::optional<std::int64_t> units;
  } cases[] = {
      {"902", 9020000},
      {"928", 9280000},
      {"902.0125", 9020125},
      {"920.1", 9201000},
      {" 920.1 \t", 9201000},
      {"902.01250", 9020125},
      {"9.02e2", 9020000},
      {"9.020125E2", 9020125},
      {"90200e-2", 9020000},
      {"9.02d2", 9020000},
      {".5", 5000},
      {"5.", 50000},
      {"0", 0},
      {"902.00625", std::nullopt},
      {"902.5abc", std::nullopt},
      {"&H386", std::nullopt},
      {"+902", std::nullopt},
      {"9 02", std::nullopt},
      {"1e", std::nullopt},
      {"e2", std::nullopt},
      {"902..5", std::nullopt},
      {"", std::nullopt},
      {"1e99", std::nullopt},
      {"0x386", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEditorReply(c.reply, 4), c.units) << c.reply;
}

struct FrequencyCase {
  std::string cell;
  int decimals;
  bool decimal_comma;
  std::optional<std::int64_t> hertz;
};

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

const FrequencyCase kFrequencyCases[] = {
    {"915", 4, false, 915000000},
    {"0", 4, false, 0},
    {"0915", 4, false, 915000000},
    {"935.125", 4, false, 935125000},
    {"935.12500", 4, false, 935125000},
    {"935.1250000", 4, false, 935125000},
    {"935.1250", 4, false, 935125000},
    {"935.0125", 4, false, 935012500},
    {"0.0001", 4, false, 100},
    {"935.12501", 4, false, std::nullopt},
    {"935.12501", 5, false, 935125010},
    {"935.00001", 4, false, std::nullopt},
    {"935.000010", 5, false, 935000010},
    {"935.1234560000000000000000000", 6, false, 935123456},
    {"935.0000001", 6, false, std::nullopt},
    {"935.0000001", 9, false, std::nullopt},  // nothing finer than a hertz
    {"935.1", 0, false, std::nullopt},
    {"935.0", 0, false, 935000000},
    {"935.1", -1, false, std::nullopt},
    {"915,5", 4, true, 915500000},
    {"915,5", 4, false, std::nullopt},
    {"915.5", 4, true, 915500000},
    // A mark after the last digit ends the whole number, as the editor
    // reads "915." typed.
    {"915,", 4, true, 915000000},
    {"915,", 4, false, std::nullopt},
    {"915.", 4, true, 915000000},
    {",5", 4, true, std::nullopt},
    {"", 4, false, std::nullopt},
    {"", 4, true, std::nullopt},
    {" ", 4, false, std::nullopt},
    {" 915", 4, false, std::nullopt},
    {"915 ", 4, false, std::nullopt},
    {"9 15", 4, false, std::nullopt},
    {"915. 5", 4, false, std::nullopt},
    {"-1", 4, false, std::nullopt},
    {"+915", 4, false, std::nullopt},
    {"-0", 4, false, std::nullopt},
    {"1e3", 4, false, std::nullopt},
    {"915e0", 4, false, std::nullopt},
    {"1,000.5", 4, false, std::nullopt},
    {"1,000.5", 4, true, std::nullopt},
    {"1.000,5", 4, true, std::nullopt},
    {"915.5.5", 4, false, std::nullopt},
    {".5", 4, false, std::nullopt},
    {"915.", 4, false, 915000000},
    {"915..", 4, false, std::nullopt},
    {".", 4, false, std::nullopt},
    {"0x39", 4, false, std::nullopt},
    {"915MHz", 4, false, std::nullopt},
    {"\xD9\xA9\xD9\xA1\xD9\xA5", 4, false, std::nullopt},              // Arabic-Indic digits
    {"\xEF\xBC\x99\xEF\xBC\x91\xEF\xBC\x95", 4, false, std::nullopt},  // full-width digits
    {"99999999999999999999", 4, false, std::nullopt},
    {"9223372036854775808", 4, false, std::nullopt},  // one past the largest int64
    {"9223372036854", 6, false, 9223372036854000000},
    {"9223372036854.775807", 6, false, kInt64Max},
    {"9223372036854.775808", 6, false, std::nullopt},
    {"9223372036855", 6, false, std::nullopt},
    {"00000000000000000000000000000915.5", 4, false, 915500000},
};

TEST(PlanCellTest, Cells) {
  for (const FrequencyCase& c : kFrequencyCases) {
    EXPECT_EQ(ParsePlanCell(c.cell, c.decimals, c.decimal_comma), c.hertz)
        << '"' << c.cell << "\" with " << c.decimals << " decimals"
        << (c.decimal_comma ? " and a decimal comma" : "");
  }
}

// One text, both grammars: what the editor takes from a typed reply, a plan
// cell refuses, so that a spreadsheet's damage is never read as a value.
TEST(DecimalGrammarsTest, WhereTheEditorAndThePlanPart) {
  const struct {
    const char* text;
    std::optional<std::int64_t> editor_hundred_hertz;
    std::optional<std::int64_t> plan_hertz;
  } cases[] = {
      {"920.1", 9201000, 920100000},
      {"915.", 9150000, 915000000},
      // The plan's reader trims a cell before this grammar sees it.
      {" 920.1", 9201000, std::nullopt},
      {"920.1\t", 9201000, std::nullopt},
      {"9.02e2", 9020000, std::nullopt},
      {"9.02d2", 9020000, std::nullopt},
      {".5", 5000, std::nullopt},
      {"920,1", std::nullopt, 920100000},  // the plan's decimal comma
      {"+902", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseEditorReply(c.text, 4), c.editor_hundred_hertz) << '"' << c.text << '"';
    EXPECT_EQ(ParsePlanCell(c.text, 4, true), c.plan_hertz) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace rfretune
