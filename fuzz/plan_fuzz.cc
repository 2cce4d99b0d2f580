// The fuzz target of the edit plan reader: the input is a plan's text.
// Besides "no crash", a table read from it keeps the reader's promises,
// its frequency cells parse to sane values, and the table written back as
// CSV reads again as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/core/decimal_grammars.h"
#include "formats/core/listing.h"
#include "formats/core/plan_reader.h"

namespace rfretune::fuzz {
namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "plan reader: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void Check(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) Fail(what, detail);
}

// A value of `decimals` decimals and the same value with one more read
// alike; the value written back in MHz reads as itself.
void CheckFrequencyCell(const std::string& cell, bool decimal_comma) {
  const auto four = ParsePlanCell(cell, 4, decimal_comma);
  const auto five = ParsePlanCell(cell, 5, decimal_comma);
  Check(!four || *four >= 0, "a negative frequency with 4 decimals", cell);
  Check(!five || *five >= 0, "a negative frequency with 5 decimals", cell);
  if (four) Check(five == four, "a value of 4 decimals read otherwise with 5", cell);
  if (five) {
    Check(*five % 10 == 0, "a fifth decimal finer than 10 Hz", cell);
    std::string fraction = std::to_string(*five % 1000000);
    fraction.insert(0, 6 - fraction.size(), '0');
    std::string text = std::to_string(*five / 1000000);
    text.append(".").append(fraction);
    Check(ParsePlanCell(text, 6, false) == five, "a value that does not read back", cell);
  }
  if (cell.empty()) Check(!five, "an empty cell read as a value");
}

void CheckTable(const PlanTable& table) {
  Check(!table.columns.empty(), "a table without columns");
  Check(table.columns.size() <= kPlanMaxColumns, "more columns than allowed");
  for (std::size_t k = 0; k < table.columns.size(); ++k) {
    Check(!table.columns[k].empty(), "a column without a name");
    for (std::size_t j = 0; j < k; ++j) {
      Check(table.columns[j] != table.columns[k], "two columns of one name", table.columns[k]);
    }
  }
  Check(table.rows.size() <= kPlanMaxRows, "more rows than allowed");
  int last_line = 0;
  for (const PlanRow& row : table.rows) {
    Check(row.cells.size() == table.columns.size(), "a row not as wide as the header");
    Check(row.line > last_line, "row lines that do not increase");
    last_line = row.line;
    bool any = false;
    for (const std::string& cell : row.cells) {
      any = any || !cell.empty();
      CheckFrequencyCell(cell, table.semicolon);
    }
    Check(any, "a row of only empty cells");
  }
}

bool FitsThePlanLimits(std::string_view text) {
  if (text.size() > kPlanMaxBytes) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t length = end - start;
    if (length > 0 && end < text.size() && text[end - 1] == '\r') --length;
    if (length > kPlanMaxLineBytes) return false;
    start = end + 1;
  }
  return true;
}

// The table as CSV, ',' between cells, after a byte order mark so that a
// first column that starts with one keeps it.
std::string Written(const PlanTable& table) {
  std::string text = "\xEF\xBB\xBF";
  text.append(CsvRow(table.columns));
  for (const PlanRow& row : table.rows) text.append(CsvRow(row.cells));
  return text;
}

void CheckWrittenBack(const PlanTable& table) {
  // A header of one column holding ';' is written unquoted, and would be
  // read as ';' between cells: a CSV of one column cannot say otherwise.
  if (table.columns.size() == 1 && table.columns[0].find(';') != std::string::npos) return;
  const std::string text = Written(table);
  // Quotes added to cells that hold ',' may lengthen a line of a ';' plan.
  if (!FitsThePlanLimits(text)) return;
  const auto again = ReadPlanTable(text);
  if (const auto* error = std::get_if<PlanError>(&again)) {
    Fail("the table written back is refused", error->text);
  }
  const PlanTable& read = std::get<PlanTable>(again);
  Check(!read.semicolon, "the table written back read as ';'");
  Check(read.columns == table.columns, "the columns written back read otherwise");
  Check(read.rows.size() == table.rows.size(), "the rows written back are not as many");
  for (std::size_t k = 0; k < read.rows.size(); ++k) {
    Check(read.rows[k].cells == table.rows[k].cells, "a row written back reads otherwise",
          CsvRow(table.rows[k].cells));
  }
}

}  // namespace
}  // namespace rfretune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rfretune;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = ReadPlanTable(text);
  if (const auto* error = std::get_if<PlanError>(&result)) {
    fuzz::Check(!error->text.empty(), "an error without a text");
    fuzz::Check(error->text.find_first_of("\r\n") == std::string::npos,
                "an error text of more than one line", error->text);
    fuzz::Check(error->line >= 0, "an error on a negative line");
    return 0;
  }
  const PlanTable& table = std::get<PlanTable>(result);
  fuzz::CheckTable(table);
  fuzz::CheckWrittenBack(table);
  return 0;
}
