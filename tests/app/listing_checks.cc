/*
 * Checks the program's CSV output in tests. ReadCsv is a strict reader whose rows must all end in
 * CRLF, Columns maps header names to indexes, and HexBytes decodes the space-separated hex cells.
 * CheckCsv combines them to match each row against the listing or preview layout: MHz cells must
 * agree with the hex cells beside them, and record lines must fill the record hex columns. The
 * PrintTo overloads label parameterised cases by their name.
 */
#include "tests/app/listing_checks.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace rfretune::testing {
namespace {

// Lowercase a to f are rejected, so "0a" is not hex here.
bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Megahertz written with exactly `decimals` decimals: "935.12500".
bool IsMhz(const std::string& text, std::size_t decimals) {
  // For "935.12500" with 5 decimals, point is 3 and the size is 3+1+5=9. A leading point, a sign
  // or a second point all fail.
  const std::size_t point = text.find('.');
  return point != std::string::npos && point > 0 && text.size() == point + 1 + decimals &&
         text.find_first_not_of("0123456789.") == std::string::npos &&
         text.find('.', point + 1) == std::string::npos;
}

// Each nibble must be 0 to 9: 0x93 passes, 0x9A fails. An empty byte string passes.
bool IsPackedDecimal(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](std::uint8_t b) { return (b >> 4) <= 9 && (b & 0xF) <= 9; });
}

}  // namespace

// Returns nullopt unless every row, the last included, ends in CRLF. A trailing comma ("a,") also
// fails. Empty text gives an empty table.
std::optional<CsvTable> ReadCsv(const std::string& text) {
  CsvTable rows;
  std::vector<std::string> row;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string field;
    if (text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '"') {
          // A doubled quote inside a quoted field stands for one quote. A lone quote closes the
          // field.
          if (at + 1 >= text.size() || text[at + 1] != '"') break;
          ++at;
        }
        field += text[at];
      }
      // Steps past the closing quote, so only a comma or CRLF may follow.
      ++at;
    } else {
      for (; at < text.size() && text[at] != ',' && text[at] != '\r'; ++at) {
        // Unquoted fields may hold neither a quote nor a bare LF.
        if (text[at] == '"' || text[at] == '\n') return std::nullopt;
        field += text[at];
      }
    }
    row.push_back(field);
    // At the end of the text, compare sees fewer than 2 characters and fails, so a row missing its
    // CRLF is refused.
    if (text.compare(at, 2, "\r\n") == 0) {
      rows.push_back(row);
      row.clear();
      at += 2;
    } else if (at < text.size() && text[at] == ',') {
      ++at;
    } else {
      return std::nullopt;
    }
  }
  if (!row.empty()) return std::nullopt;
  return rows;
}

std::map<std::string, std::size_t> Columns(const std::vector<std::string>& header) {
  std::map<std::string, std::size_t> columns;
  // If a header repeats, the last index wins.
  for (std::size_t k = 0; k < header.size(); ++k) columns[header[k]] = k;
  return columns;
}

std::optional<Bytes> HexBytes(const std::string& text) {
  // n bytes take 3n-1 characters ("0A 1B" is 5), so an empty string gives nullopt.
  if (text.size() % 3 != 2) return std::nullopt;
  Bytes bytes;
  for (std::size_t at = 0; at < text.size(); at += 3) {
    if (!IsUpperHexDigit(text[at]) || !IsUpperHexDigit(text[at + 1]) ||
        (at + 2 < text.size() && text[at + 2] != ' ')) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    // An existing CRLF becomes CR CR LF.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void CheckCsv(const std::string& csv, const std::vector<std::string>& header, int decimals,
              bool packed_decimal, const std::vector<std::string>& record_hex) {
  const std::optional<CsvTable> rows = ReadCsv(csv);
  ASSERT_TRUE(rows.has_value()) << csv;
  ASSERT_FALSE(rows->empty());
  ASSERT_EQ(rows->front(), header);
  auto column = Columns(header);
  // A "state" column marks a listing; otherwise the rows are read as a preview.
  const bool listing = column.count("state") != 0;
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const std::vector<std::string>& row = (*rows)[r];
    SCOPED_TRACE("row " + std::to_string(r) + ": " + row[0]);
    ASSERT_EQ(row.size(), header.size());
    EXPECT_NE(row[0], "") << "a row without its location";
    // Each MHz column with the hex column of its bytes.
    std::vector<std::pair<std::string, std::string>> values;
    if (listing) {
      values = {{"frequency_mhz", "frequency_hex"},
                {"receive_mhz", "receive_hex"},
                {"transmit_mhz", "transmit_hex"}};
    } else {
      const bool frequency = row[column["field"]] == "frequency" ||
                             row[column["field"]] == "receive" ||
                             row[column["field"]] == "transmit";
      values = {{"old_mhz", "old_hex"}, {"new_mhz", "new_hex"}};
      EXPECT_NE(row[column["old_hex"]], "");
      EXPECT_NE(row[column["new_hex"]], "");
      // Fields other than frequency, receive and transmit must leave both MHz cells empty and skip
      // the MHz check.
      if (!frequency) {
        EXPECT_EQ(row[column["old_mhz"]], "");
        EXPECT_EQ(row[column["new_mhz"]], "");
        values.clear();
      }
    }
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (header[k].ends_with("_hex") && !row[k].empty()) {
        EXPECT_TRUE(HexBytes(row[k]).has_value()) << header[k] << " " << row[k];
      }
    }
    for (const auto& [mhz_column, hex_column] : values) {
      const std::string& value = row[column[mhz_column]];
      const std::optional<Bytes> bytes = HexBytes(row[column[hex_column]]);
      // A value must be shown exactly when its hex decodes. With packed_decimal, every nibble must
      // also be a digit.
      const bool number = bytes && (!packed_decimal || IsPackedDecimal(*bytes));
      EXPECT_EQ(!value.empty(), number) << mhz_column << " " << value;
      if (!value.empty()) {
        EXPECT_TRUE(IsMhz(value, static_cast<std::size_t>(decimals))) << mhz_column << " " << value;
      }
    }
    // A record line fills its family's hex columns; a system or block line
    // fills none.
    if (listing && row[column["state"]] != "partly outside the file") {
      // A location naming a group, record, slot or code is a record line. Lines partly outside the
      // file are not checked.
      const bool record = row[0].find(" group ") != std::string::npos ||
                          row[0].find(" record ") != std::string::npos ||
                          row[0].find(" slot ") != std::string::npos ||
                          row[0].find(" code ") != std::string::npos;
      for (const std::string& hex : record_hex) {
        EXPECT_EQ(!row[column[hex]].empty(), record) << hex;
      }
    }
  }
}

const std::vector<std::string> kListingHeader = {
    "location",      "state",       "frequency_mhz",         "frequency_code",
    "frequency_hex", "receive_mhz", "receive_hex",           "transmit_mhz",
    "transmit_hex",  "flags_hex",   "receive_attribute_hex", "transmit_attribute_hex",
    "mhz_derived",   "outside_band"};
const std::vector<std::string> kPreviewHeader = {
    "location", "field",    "offset",   "old_hex",     "new_hex",     "old_mhz",
    "new_mhz",  "old_code", "new_code", "mhz_derived", "outside_band"};

// Gives gtest readable parameter names in test output.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

void PrintTo(const CsvRowsCase& c, std::ostream* out) { *out << c.name; }

}  // namespace rfretune::testing
