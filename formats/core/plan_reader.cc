#include "formats/core/plan_reader.h"

#include <cstddef>
#include <utility>

#include "io/text_lines.h"
#include "io/utf8_text.h"

namespace rfretune {
namespace {

// --- What the reader says of a plan it refuses -----------------------------

constexpr std::string_view kTooLarge = "larger than 16 MiB";
constexpr std::string_view kNotUtf8 = "not UTF-8";
constexpr std::string_view kNulByte = "a NUL byte";
constexpr std::string_view kLoneCarriageReturn = "a carriage return without a line feed";
constexpr std::string_view kNoHeader = "the plan has no header line";
constexpr std::string_view kUnterminatedQuote = "unterminated quote";
constexpr std::string_view kQuoteInUnquotedCell = "a quote inside an unquoted cell";
constexpr std::string_view kTextAfterQuote = "text after a closing quote";
static_assert(kPlanMaxBytes == 16u << 20, "kTooLarge names the limit");

std::string LineTooLong() {
  std::string text = "a line longer than ";
  text.append(std::to_string(kPlanMaxLineBytes)).append(" bytes");
  return text;
}

std::string TooManyRows() {
  std::string text = "more than ";
  text.append(std::to_string(kPlanMaxRows)).append(" rows");
  return text;
}

std::string TooManyColumns() {
  std::string text = "more than ";
  text.append(std::to_string(kPlanMaxColumns)).append(" columns");
  return text;
}

std::string TooManyCells(std::size_t cells, std::size_t columns) {
  std::string text = std::to_string(cells);
  text.append(" cells where the header has ").append(std::to_string(columns));
  return text;
}

std::string UnnamedColumn(std::size_t column) {
  std::string text = "column ";
  text.append(std::to_string(column)).append(" has no name");
  return text;
}

// A name is shown only when it keeps the message on one short line.
std::string DuplicateColumn(std::string_view name, std::size_t first, std::size_t second) {
  bool showable = name.size() <= 64;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) showable = false;
  }
  std::string text;
  if (showable) {
    text.append("two columns named ").append(name);
  } else {
    text.append("columns ").append(std::to_string(first)).append(" and ");
    text.append(std::to_string(second)).append(" have the same name");
  }
  return text;
}

PlanError ErrorAt(int line, std::string_view text) { return {line, std::string(text)}; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The checks that belong to the text as bytes, before any cell is read:
// each byte is part of a well-formed UTF-8 character other than NUL, and
// no physical line is longer than the limit (its line end not counted).
std::optional<PlanError> CheckBytes(std::string_view text) {
  int line = 1;
  std::size_t line_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      line_start = ++i;
      continue;
    }
    if (c == '\0') return ErrorAt(line, kNulByte);
    const std::size_t length =
        static_cast<unsigned char>(c) < 0x80 ? 1 : Utf8CharacterLength(text.substr(i));
    if (length == 0) return ErrorAt(line, kNotUtf8);
    i += length;
    const bool line_end = c == '\r' && i < text.size() && text[i] == '\n';
    if (!line_end && i - line_start > kPlanMaxLineBytes) return ErrorAt(line, LineTooLong());
  }
  return std::nullopt;
}

// One row as read: the first `stored` cells kept, and how many there were.
struct RawRow {
  int line = 0;
  std::vector<std::string> cells;
  std::size_t count = 0;  // cells in the row, kept or not
  std::size_t width = 0;  // cells up to the last non-empty one; 0 for a blank row
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  int Line() const { return line_; }
  void SetSeparator(char separator) { separator_ = separator; }

  // Skips lines that hold nothing but blanks; false when nothing else is
  // left.
  bool SkipBlankLines() {
    while (true) {
      std::size_t p = pos_;
      while (p < text_.size() && IsBlank(text_[p])) ++p;
      if (p >= text_.size()) {
        pos_ = p;
        return false;
      }
      if (text_[p] == '\n') {
        pos_ = p + 1;
      } else if (text_[p] == '\r' && p + 1 < text_.size() && text_[p + 1] == '\n') {
        pos_ = p + 2;
      } else {
        return true;
      }
      ++line_;
    }
  }

  // Whether the row that starts here has ';' but no ',' outside quotes.
  // Quotes are only counted here; the row's own reading judges them.
  bool RowUsesSemicolons() const {
    bool quoted = false;
    bool comma = false;
    bool semicolon = false;
    for (std::size_t p = pos_; p < text_.size(); ++p) {
      const char c = text_[p];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted) {
        if (c == '\n' || c == '\r') break;
        comma = comma || c == ',';
        semicolon = semicolon || c == ';';
      }
    }
    return semicolon && !comma;
  }

  // Reads the row that starts here, through its line end, keeping at most
  // `stored` cells.
  std::optional<PlanError> ReadRow(std::size_t stored, RawRow& row) {
    row.line = line_;
    row.cells.clear();
    row.count = 0;
    row.width = 0;
    while (true) {
      std::string cell;
      if (auto error = ReadCell(cell)) return error;
      ++row.count;
      if (!cell.empty()) row.width = row.count;
      if (row.cells.size() < stored) row.cells.push_back(std::move(cell));
      if (AtEnd()) return std::nullopt;
      const char c = text_[pos_];
      if (c == separator_) {
        ++pos_;
        continue;
      }
      if (c == '\r') {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '\n') {
          return ErrorAt(line_, kLoneCarriageReturn);
        }
        ++pos_;
      }
      ++pos_;  // the line feed
      ++line_;
      return std::nullopt;
    }
  }

 private:
  bool AtCellEnd() const {
    if (AtEnd()) return true;
    const char c = text_[pos_];
    return c == separator_ || c == '\r' || c == '\n';
  }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }

  // Reads one cell up to the separator or line end after it, which it
  // leaves for the row.
  std::optional<PlanError> ReadCell(std::string& cell) {
    SkipBlanks();
    if (!AtEnd() && text_[pos_] == '"') return ReadQuotedCell(cell);
    const std::size_t start = pos_;
    while (!AtCellEnd()) {
      if (text_[pos_] == '"') return ErrorAt(line_, kQuoteInUnquotedCell);
      ++pos_;
    }
    // The blanks before the cell are already passed over.
    cell.assign(TrimmedBlanks(text_.substr(start, pos_ - start)));
    return std::nullopt;
  }

  // A quoted cell keeps everything between its quotes, blanks and line
  // ends included, a doubled quote read as one.
  std::optional<PlanError> ReadQuotedCell(std::string& cell) {
    const int start_line = line_;
    ++pos_;
    while (true) {
      const std::size_t quote = text_.find('"', pos_);
      if (quote == std::string_view::npos) return ErrorAt(start_line, kUnterminatedQuote);
      const std::string_view part = text_.substr(pos_, quote - pos_);
      for (const char c : part) {
        if (c == '\n') ++line_;
      }
      cell.append(part);
      pos_ = quote + 1;
      if (AtEnd() || text_[pos_] != '"') break;
      cell.push_back('"');
      ++pos_;
    }
    SkipBlanks();
    if (!AtCellEnd()) return ErrorAt(line_, kTextAfterQuote);
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  char separator_ = ',';
};

// Empty cells at the end of the header are left out, as at the end of a
// row: a spreadsheet writes them for columns it was once shown.
std::optional<PlanError> CheckColumns(RawRow& header) {
  if (header.width > kPlanMaxColumns) return ErrorAt(header.line, TooManyColumns());
  if (header.width == 0) return ErrorAt(header.line, UnnamedColumn(1));
  header.cells.resize(header.width);
  const std::vector<std::string>& names = header.cells;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) return ErrorAt(header.line, UnnamedColumn(k + 1));
    for (std::size_t j = 0; j < k; ++j) {
      if (names[j] == names[k])
        return ErrorAt(header.line, DuplicateColumn(names[k], j + 1, k + 1));
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<PlanTable, PlanError> ReadPlanTable(std::string_view text) {
  if (text.size() > kPlanMaxBytes) return ErrorAt(0, kTooLarge);
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  if (auto error = CheckBytes(text)) return *error;

  Reader reader(text);
  if (!reader.SkipBlankLines()) return ErrorAt(0, kNoHeader);
  PlanTable table;
  table.semicolon = reader.RowUsesSemicolons();
  reader.SetSeparator(table.semicolon ? ';' : ',');

  RawRow row;
  // One cell past the limit is kept, so that the header's check sees it.
  if (auto error = reader.ReadRow(kPlanMaxColumns + 1, row)) return *error;
  if (auto error = CheckColumns(row)) return *error;
  table.columns = std::move(row.cells);
  table.header_line = row.line;

  const std::size_t columns = table.columns.size();
  while (reader.SkipBlankLines()) {
    if (auto error = reader.ReadRow(columns, row)) return *error;
    if (row.width == 0) continue;  // only empty cells
    if (row.width > columns) return ErrorAt(row.line, TooManyCells(row.width, columns));
    if (table.rows.size() == kPlanMaxRows) return ErrorAt(row.line, TooManyRows());
    row.cells.resize(columns);
    table.rows.push_back({row.line, std::move(row.cells)});
  }
  return table;
}

}  // namespace rfretune
