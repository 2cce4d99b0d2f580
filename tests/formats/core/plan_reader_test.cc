// Reading an edit plan's text into cells, in the shapes spreadsheets save
// CSV in, and refusing every other shape with the line it lies on.
#include "formats/core/plan_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace rfretune {
namespace {

using Cells = std::vector<std::string>;

// The row the reader is expected to give: the line it starts on, counted from 1 with blank lines
// and quoted line ends included, and its cells after trimming and padding to the header's width.
struct Row {
  int line;
  Cells cells;
};

// Renders either outcome as text for a failing assertion's message, so a wrong table or an
// unexpected error shows what was read, not only which alternative the variant holds.
std::string Describe(const std::variant<PlanTable, PlanError>& result) {
  if (const auto* error = std::get_if<PlanError>(&result)) {
    // An error shows as its line and its message, the same two fields the refused cases compare.
    return "error at line " + std::to_string(error->line) + ": " + error->text;
  }
  const PlanTable& table = std::get<PlanTable>(result);
  std::string text = table.semicolon ? "table (;)" : "table (,)";
  text += "\n  columns:";
  for (const std::string& column : table.columns) text += " [" + column + "]";
  for (const PlanRow& row : table.rows) {
    text += "\n  line " + std::to_string(row.line) + ":";
    for (const std::string& cell : row.cells) text += " [" + cell + "]";
  }
  return text;
}

// --- Shapes that are read --------------------------------------------------

struct GoodCase {
  // Names the instantiated test through the suite's name generator, so it must be unique among the
  // cases and hold only letters, digits and underscores.
  const char* name;
  // The whole plan text handed to ReadPlanTable, with any byte order mark and every line end.
  std::string text;
  // The expected header names after trimming, with empty header cells at the end dropped.
  Cells columns;
  // Whether the header made ';' the separator; a comma outside quotes in the header wins over any
  // semicolon.
  bool semicolon;
  std::vector<Row> rows;
};

// The header of the listing's CSV output, as the listing tests print it; the cases that use it
// check that such a listing reads back as a plan, and kListingColumns is the same header split
// into its cells.
constexpr const char* kListingHeader =
    "location,state,frequency_mhz,frequency_code,frequency_hex,receive_mhz,receive_hex,"
    "transmit_mhz,transmit_hex,flags_hex,receive_attribute_hex,transmit_attribute_hex,"
    "mhz_derived,outside_band";
const Cells kListingColumns = {
    "location",      "state",       "frequency_mhz",         "frequency_code",
    "frequency_hex", "receive_mhz", "receive_hex",           "transmit_mhz",
    "transmit_hex",  "flags_hex",   "receive_attribute_hex", "transmit_attribute_hex",
    "mhz_derived",   "outside_band"};

// Turns every comma into a semicolon, quoted or not; it is given only the listing header, which
// holds no quotes, so the result is the same header in a semicolon layout.
std::string WithSemicolons(std::string text) {
  for (char& c : text) {
    if (c == ',') c = ';';
  }
  return text;
}

// Lets GoogleTest print a failing parameter by its name rather than as the raw bytes of its
// fields.
void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.name; }

// "c0", "c1", ...: built by appending, which GCC 12's Release build does not
// take for an overlapping copy, as it does "c" + ... .
std::string ColumnName(std::size_t k) {
  // ColumnName(0) is "c0" and ColumnName(12) is "c12", so every name is distinct, which the width
  // cases need so that no duplicate-column refusal gets in first.
  std::string name = "c";
  return name.append(std::to_string(k));
}

// Each case is a shape the reader must accept; rows lists only the rows that survive, so skipped
// blank or all-empty lines show only as gaps in the line numbers.
const GoodCase kGoodCases[] = {
    {"ListingOfCodes",
     std::string(kListingHeader) + "\r\nsystem 1 group 3,,936.0000,39568,90 9A,,,,,02,,,,yes\r\n",
     kListingColumns,
     false,
     {{2,
       {"system 1 group 3", "", "936.0000", "39568", "90 9A", "", "", "", "", "02", "", "", "",
        "yes"}}}},
    {"ListingOfReceiveAndTransmit",
     std::string(kListingHeader) +
         "\r\nsystem 1 group 1,,,,,935.12500,00 25 51 93,896.12500,00 25 61 89,,33,33,,yes\r\n",
     kListingColumns,
     false,
     {{2,
       {"system 1 group 1", "", "", "", "", "935.12500", "00 25 51 93", "896.12500", "00 25 61 89",
        "", "33", "33", "", "yes"}}}},
    // LibreOffice in a German locale: ';' between cells, ',' as the decimal
    // mark, text cells quoted, rows cut after their last non-empty cell.
    {"GermanSpreadsheetExport",
     WithSemicolons(kListingHeader) +
         "\n\"system 1 group 3\";;915,5;39568;\"90 9A\";;;;;\"02\";;;;\"yes\"\n"
         "\"system 1 group 4\";;916,0125\n",
     kListingColumns,
     true,
     {{2,
       {"system 1 group 3", "", "915,5", "39568", "90 9A", "", "", "", "", "02", "", "", "",
        "yes"}},
      {3, {"system 1 group 4", "", "916,0125", "", "", "", "", "", "", "", "", "", "", ""}}}},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "a,b\r\n1,2\r\n",
     {"a", "b"},
     false,
     {{2, {"1", "2"}}}},
    {"ByteOrderMarkOnlyAtTheStartIsDropped",
     "\xEF\xBB\xBF"
     "a,b\n\xEF\xBB\xBF"
     "1,2\n",
     {"a", "b"},
     false,
     {{2,
       {"\xEF\xBB\xBF"
        "1",
        "2"}}}},
    {"LineFeeds", "a,b\n1,2\n3,4\n", {"a", "b"}, false, {{2, {"1", "2"}}, {3, {"3", "4"}}}},
    {"LineEndsMixed", "a,b\r\n1,2\n3,4\r\n", {"a", "b"}, false, {{2, {"1", "2"}}, {3, {"3", "4"}}}},
    {"NoFinalLineEnd", "a,b\r\n1,2\r\n3,4", {"a", "b"}, false, {{2, {"1", "2"}}, {3, {"3", "4"}}}},
    {"HeaderOnly", "a,b", {"a", "b"}, false, {}},
    {"HeaderOnlyWithLineEnd", "a,b\r\n", {"a", "b"}, false, {}},
    {"OneColumn", "location\nsystem 1\n", {"location"}, false, {{2, {"system 1"}}}},
    {"NonAsciiText",
     "name,b\n\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xBB,2\n",
     {"name", "b"},
     false,
     {{2, {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xBB", "2"}}}},
    {"QuotedCellsHoldSeparatorsAndQuotes",
     "a,b,c\n\"x,y\",\"say \"\"no\"\"\",\"\"\"\"\n",
     {"a", "b", "c"},
     false,
     {{2, {"x,y", "say \"no\"", "\""}}}},
    {"QuotedHeaderCells", "\"a,1\",\"b\"\n1,2\n", {"a,1", "b"}, false, {{2, {"1", "2"}}}},
    // A quoted line end belongs to the cell; the row keeps the line it
    // starts on, and the next row's line counts the lines it spans.
    {"QuotedLineEndsSpanLines",
     "a,b\n1,\"two\r\nlines\"\n\"x\ny\nz\",3\n4,5\n",
     {"a", "b"},
     false,
     {{2, {"1", "two\r\nlines"}}, {4, {"x\ny\nz", "3"}}, {7, {"4", "5"}}}},
    {"HeaderSpansLines", "\"a\nb\",c\n1,2\n", {"a\nb", "c"}, false, {{3, {"1", "2"}}}},
    {"BlanksAroundCellsTrimmed",
     "  a ,\tb\t\n 1 , 2 3 \t\n",
     {"a", "b"},
     false,
     {{2, {"1", "2 3"}}}},
    {"BlanksOutsideQuotesTrimmedInsideKept",
     "a,b\n  \" 1 \"  ,\t\"\t2\"\t\n",
     {"a", "b"},
     false,
     {{2, {" 1 ", "\t2"}}}},
    {"BlankLinesSkipped",
     "\n  \r\n\t\na,b\n\n1,2\r\n \t \r\n\n3,4\n\n",
     {"a", "b"},
     false,
     {{6, {"1", "2"}}, {9, {"3", "4"}}}},
    {"RowsOfEmptyCellsSkipped",
     "a,b,c\n,,\n , ,\n\"\",\"\"\n1,,\n,,,,,,\n",
     {"a", "b", "c"},
     false,
     {{5, {"1", "", ""}}}},
    {"MissingTrailingCellsAreEmpty",
     "a,b,c\n1\n1,2\n,,3\n",
     {"a", "b", "c"},
     false,
     {{2, {"1", "", ""}}, {3, {"1", "2", ""}}, {4, {"", "", "3"}}}},
    {"TrailingEmptyCellsBeyondTheHeaderDropped",
     "a,b\n1,2,,, ,\"\"\n",
     {"a", "b"},
     false,
     {{2, {"1", "2"}}}},
    // A header's empty cells at its end are taken as a row's are.
    {"TrailingEmptyCellsOfTheHeaderDropped",
     "location,frequency_mhz,,\nsystem 1 group 1,915,,\nsystem 1 group 2\n",
     {"location", "frequency_mhz"},
     false,
     {{2, {"system 1 group 1", "915"}}, {3, {"system 1 group 2", ""}}}},
    {"TrailingEmptyCellsOfASemicolonHeaderDropped",
     "location;frequency_mhz;\"\"; \n",
     {"location", "frequency_mhz"},
     true,
     {}},
    {"EmptyCellsInTheMiddleKept", "a,b,c\n1,,3\n", {"a", "b", "c"}, false, {{2, {"1", "", "3"}}}},
    // The header alone decides the separator.
    {"SemicolonHeader", "a;b\n1,5;2\n", {"a", "b"}, true, {{2, {"1,5", "2"}}}},
    {"CommaWinsOverSemicolon", "a;x,b\n1;2,3\n", {"a;x", "b"}, false, {{2, {"1;2", "3"}}}},
    {"QuotedSeparatorsDoNotDecide", "\"a,1\";b\n1;2\n", {"a,1", "b"}, true, {{2, {"1", "2"}}}},
    {"QuotedSemicolonOnlyMeansComma", "\"a;1\",b\n1,2\n", {"a;1", "b"}, false, {{2, {"1", "2"}}}},
    {"NeitherSeparatorIsOneColumnOfCommas", "a\n1\n", {"a"}, false, {{2, {"1"}}}},
    {"LoneCarriageReturnInsideQuotesKept", "a\n\"x\ry\"\n", {"a"}, false, {{2, {"x\ry"}}}},
    {"DuplicateNamesDifferingInCase", "a,A\n1,2\n", {"a", "A"}, false, {{2, {"1", "2"}}}},
    {"LongestLine",
     "a\n" + std::string(kPlanMaxLineBytes, 'x') + "\r\n",
     {"a"},
     false,
     {{2, {std::string(kPlanMaxLineBytes, 'x')}}}},
    {"WidestHeader",
     [] {
       // Writes exactly kPlanMaxColumns names, each followed by a comma, then turns the final
       // comma into a line feed so no empty header cell is left at the end, and adds one row
       // holding only "1".
       std::string text;
       for (std::size_t k = 0; k < kPlanMaxColumns; ++k) text.append(ColumnName(k)).append(",");
       text.back() = '\n';
       return text.append("1\n");
     }(),
     [] {
       // The expected header: the same names in the same order.
       Cells names;
       for (std::size_t k = 0; k < kPlanMaxColumns; ++k) names.push_back(ColumnName(k));
       return names;
     }(),
     false,
     {{2,
       [] {
         // The row "1" has one cell; the reader pads it with empty cells to the header's full
         // width, so only the first expected cell holds text.
         Cells cells(kPlanMaxColumns);
         cells[0] = "1";
         return cells;
       }()}}},
};

class PlanReaderGoodTest : public testing::TestWithParam<GoodCase> {};

TEST_P(PlanReaderGoodTest, ReadsTheTable) {
  const GoodCase& c = GetParam();
  const auto result = ReadPlanTable(c.text);
  ASSERT_TRUE(std::holds_alternative<PlanTable>(result)) << Describe(result);
  const PlanTable& table = std::get<PlanTable>(result);
  EXPECT_EQ(table.columns, c.columns);
  EXPECT_EQ(table.semicolon, c.semicolon);
  // The count is asserted, not just expected, because the loop below indexes table.rows by the
  // expected rows' count and would read past its end.
  ASSERT_EQ(table.rows.size(), c.rows.size()) << Describe(result);
  for (std::size_t k = 0; k < c.rows.size(); ++k) {
    EXPECT_EQ(table.rows[k].line, c.rows[k].line) << "row " << k;
    EXPECT_EQ(table.rows[k].cells, c.rows[k].cells) << "row " << k;
  }
}

// Shares the name "Shapes" with the refused suite; the two fixtures differ, so the full test names
// stay distinct.
INSTANTIATE_TEST_SUITE_P(Shapes, PlanReaderGoodTest, testing::ValuesIn(kGoodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Shapes that are refused -----------------------------------------------

struct BadCase {
  const char* name;
  std::string text;
  // The line the error names; 0 where the text as a whole is refused (no header line, or too
  // large) rather than any one line in it.
  int line;
  // The exact message, compared as a whole string.
  std::string error;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

const BadCase kBadCases[] = {
    {"Empty", "", 0, "the plan has no header line"},
    {"OnlyByteOrderMark", "\xEF\xBB\xBF", 0, "the plan has no header line"},
    {"OnlyBlankLines", "\r\n  \n\t\r\n", 0, "the plan has no header line"},
    {"InvalidByte", "a,b\n1,\xFF\n", 2, "not UTF-8"},
    {"ContinuationWithoutLead", "a\n\n\x80\n", 3, "not UTF-8"},
    {"CharacterCutShort", "a\n\xC3", 2, "not UTF-8"},
    {"CharacterCutByLineEnd", "a\n\xE2\x82\n", 2, "not UTF-8"},
    {"OverlongSlash", "a\n\xC0\xAF\n", 2, "not UTF-8"},
    {"OverlongThreeBytes", "a\n\xE0\x80\xAF\n", 2, "not UTF-8"},
    {"OverlongFourBytes", "a\n\xF0\x80\x80\xAF\n", 2, "not UTF-8"},
    {"Surrogate", "a\n\xED\xA0\x80\n", 2, "not UTF-8"},
    {"AboveU10FFFF", "a\n\xF4\x90\x80\x80\n", 2, "not UTF-8"},
    {"Latin1Export", "a\n\"caf\xE9\"\n", 2, "not UTF-8"},
    {"InvalidByteInsideQuotesSpanningLines", "a\n\"x\n\n\xFE\"\n", 4, "not UTF-8"},
    {"Utf16ByteOrderMark",
     "\xFF\xFE"
     "a\0,\0",
     1, "not UTF-8"},
    {"NulByte", std::string("a,b\n1,2\n3,\0\n", 12), 3, "a NUL byte"},
    {"NulByteInHeader", std::string("a\0b\n", 4), 1, "a NUL byte"},
    {"LoneCarriageReturnEndsALine", "a,b\r1,2\n", 1, "a carriage return without a line feed"},
    {"LoneCarriageReturnInARow", "a,b\n1,2\r3,4\n", 2, "a carriage return without a line feed"},
    {"LoneCarriageReturnAfterQuote", "a\n\n\"1\"\r", 3, "a carriage return without a line feed"},
    {"LoneCarriageReturnAtTheEnd", "a,b\n1,2\r", 2, "a carriage return without a line feed"},
    {"LoneCarriageReturnInABlankLine", "a\n  \r\n \rx\n", 3,
     "a carriage return without a line feed"},
    {"CarriageReturnsDoubled", "a\r\r\n", 1, "a carriage return without a line feed"},
    {"UnterminatedQuote", "a,b\n1,\"2\n3,4\n5,6\n", 2, "unterminated quote"},
    {"UnterminatedQuoteInHeader", "\"a,b\n", 1, "unterminated quote"},
    {"UnterminatedAfterDoubledQuote", "a\n\n\"x\"\"\n", 3, "unterminated quote"},
    {"UnterminatedAfterDoubledQuoteOnALaterLine", "a\n\"x\n\"\"\ny\n", 2, "unterminated quote"},
    {"UnterminatedAfterClosedCellsOnEarlierLines", "a,b\n\"1\n2\",\"3\n4\n", 3,
     "unterminated quote"},
    {"QuoteInsideUnquotedCell", "a,b\n1,2\"3\"\n", 2, "a quote inside an unquoted cell"},
    {"QuoteAtTheEndOfAnUnquotedCell", "a,b\n12\",3\n", 2, "a quote inside an unquoted cell"},
    {"QuoteInsideUnquotedHeaderCell", "a\"b\n", 1, "a quote inside an unquoted cell"},
    {"TextAfterClosingQuote", "a,b\n\"1\"2,3\n", 2, "text after a closing quote"},
    {"TextAfterClosingQuoteAndBlank", "a,b\n\"1\" x,3\n", 2, "text after a closing quote"},
    {"TextAfterQuoteSpanningLines", "a\n\"1\n2\"x\n", 3, "text after a closing quote"},
    {"SemicolonAfterQuoteInCommaPlan", "a,b\n\"1\";2\n", 2, "text after a closing quote"},
    {"OneCellTooMany", std::string(kListingHeader) + "\r\nsystem 1 group 3,,,,,,,,,,,,,,x\r\n", 2,
     "15 cells where the header has 14"},
    {"CellsTooManyAfterEmptyOnes", "a,b\n1,2,,,x,,\n", 2, "5 cells where the header has 2"},
    {"TooManyCellsReportsTheRowsFirstLine", "a,b\n\"1\n\n\",2,3\n", 2,
     "3 cells where the header has 2"},
    {"CommasInASemicolonPlanAreText", "a;b\n1;2;3\n", 2, "3 cells where the header has 2"},
    {"EmptyColumnName", "a,,c\n1,2,3\n", 1, "column 2 has no name"},
    {"BlankColumnName", "a, \t,c\n", 1, "column 2 has no name"},
    {"QuotedEmptyColumnName", "a,\"\",c\n", 1, "column 2 has no name"},
    {"CellUnderAnEmptyTrailingHeaderCell", "a,b,\n1,2,3\n", 2, "3 cells where the header has 2"},
    {"HeaderOfEmptyCells", "\n\n,,\n1,2\n", 3, "column 1 has no name"},
    {"DuplicateColumn", "\nlocation,state,location\n", 2, "two columns named location"},
    {"DuplicateColumnAfterTrimming", "a, a\n", 1, "two columns named a"},
    {"DuplicateColumnWithLineEnd", "\"a\nb\",\"a\nb\"\n", 1, "columns 1 and 2 have the same name"},
    {"TooManyColumns",
     [] {
       // Loops with k <= kPlanMaxColumns, so the header has one name more than the limit, each
       // distinct so that only the count can refuse it; the final comma becomes the line feed.
       std::string text;
       for (std::size_t k = 0; k <= kPlanMaxColumns; ++k) text.append(ColumnName(k)).append(",");
       text.back() = '\n';
       return text;
     }(),
     1, "more than 64 columns"},
    {"LineTooLong", "a\n1\n" + std::string(kPlanMaxLineBytes + 1, 'x') + "\n", 3,
     "a line longer than 65536 bytes"},
    {"LineTooLongWithoutLineEnd", "a\n" + std::string(kPlanMaxLineBytes + 1, 'x'), 2,
     "a line longer than 65536 bytes"},
    {"LineTooLongInsideQuotes", "a\n\"\n" + std::string(kPlanMaxLineBytes + 1, 'x') + "\n\"\n", 3,
     "a line longer than 65536 bytes"},
    {"LineTooLongAsHeader", std::string(kPlanMaxLineBytes + 1, 'a'), 1,
     "a line longer than 65536 bytes"},
};

class PlanReaderBadTest : public testing::TestWithParam<BadCase> {};

TEST_P(PlanReaderBadTest, RefusesWithTheLine) {
  const BadCase& c = GetParam();
  const auto result = ReadPlanTable(c.text);
  // Describe is cut to its first 400 characters because a long text wrongly accepted, such as an
  // over-long line, would otherwise be printed whole.
  ASSERT_TRUE(std::holds_alternative<PlanError>(result)) << Describe(result).substr(0, 400);
  const PlanError& error = std::get<PlanError>(result);
  EXPECT_EQ(error.line, c.line);
  EXPECT_EQ(error.text, c.error);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlanReaderBadTest, testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits on rows and on the text's size are exact. Their texts are
// large, so they are made here rather than with the tables above, which
// every test of this program would build.
TEST(PlanReaderTest, RowAndSizeLimitsAreExact) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t rows;  // when the text is read
    int line;          // when it is refused
    const char* error;
  };
  const auto rows = [](std::size_t count) {
    std::string text = "a\n\n";  // the blank line is not a row, but counts as a line
    for (std::size_t k = 0; k < count; ++k) text += "x\n";
    return text;
  };
  const Case cases[] = {
      {"as many rows as allowed", rows(kPlanMaxRows), kPlanMaxRows, 0, ""},
      {"one row more", rows(kPlanMaxRows + 1), 0, static_cast<int>(kPlanMaxRows) + 3,
       "more than 100000 rows"},
      {"the largest text", "a\n" + std::string(kPlanMaxBytes - 2, '\n'), 0, 0, ""},
      {"the largest text with a byte order mark",
       "\xEF\xBB\xBF"
       "a\n" +
           std::string(kPlanMaxBytes - 5, '\n'),
       0, 0, ""},
      {"one byte more", "a\n" + std::string(kPlanMaxBytes - 1, '\n'), 0, 0, "larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    const auto result = ReadPlanTable(c.text);
    // An empty error marks a case that must be read; every other case must be refused with exactly
    // that line and message.
    if (*c.error == '\0') {
      ASSERT_TRUE(std::holds_alternative<PlanTable>(result))
          << c.name << ": " << Describe(result).substr(0, 200);
      const PlanTable& table = std::get<PlanTable>(result);
      ASSERT_EQ(table.rows.size(), c.rows) << c.name;
      // Only the row-count case has rows whose last line can be checked; the size cases read as a
      // header alone.
      if (c.rows > 0) {
        EXPECT_EQ(table.rows.back().line, static_cast<int>(c.rows) + 2) << c.name;
      }
    } else {
      ASSERT_TRUE(std::holds_alternative<PlanError>(result)) << c.name;
      EXPECT_EQ(std::get<PlanError>(result).line, c.line) << c.name;
      EXPECT_EQ(std::get<PlanError>(result).text, c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace rfretune
