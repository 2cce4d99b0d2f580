// An edit plan as text: the CSV that `--list --csv` writes, after a
// spreadsheet has had it. This reads the text into a table of cells, or
// one error that names the line; what the columns and rows mean, and how
// a frequency cell reads (ParsePlanCell), is left to the caller.
//
// Spreadsheets write CSV in a few known shapes (a byte order mark or none,
// CR LF or LF, ',' or, where ',' is the decimal mark, ';' between cells,
// RFC 4180 quotes); every other shape is refused rather than guessed at,
// since a misread plan would write wrong frequencies into a radio's file.
#ifndef RFRETUNE_FORMATS_CORE_PLAN_READER_H_
#define RFRETUNE_FORMATS_CORE_PLAN_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rfretune {

struct PlanRow {
  int line = 0;                    // physical line (1-based) on which the row starts
  std::vector<std::string> cells;  // one per header column, unquoted, blanks around trimmed;
                                   // missing trailing cells are ""
};

struct PlanTable {
  std::vector<std::string> columns;  // the header's cells, trimmed
  bool semicolon = false;            // the header used ';' as separator
  int header_line = 1;               // the line the header starts on
  std::vector<PlanRow> rows;         // blank rows skipped
};

struct PlanError {
  int line = 0;      // 0 when the error belongs to no line
  std::string text;  // one line, lower case, no file name: "unterminated quote"
};

inline constexpr std::size_t kPlanMaxBytes = 16u << 20;      // 16 MiB
inline constexpr std::size_t kPlanMaxLineBytes = 64u << 10;  // per physical line, line end excluded
inline constexpr std::size_t kPlanMaxRows = 100000;
// Every row is padded to the header's width, so the width bounds what a
// row of a few bytes may cost; the listing has 14 columns.
inline constexpr std::size_t kPlanMaxColumns = 64;

// The table the text holds, or the first fault found in it. The text is
// checked whole first (size, UTF-8, NUL bytes, line lengths), then read
// row by row.
std::variant<PlanTable, PlanError> ReadPlanTable(std::string_view text);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_PLAN_READER_H_
