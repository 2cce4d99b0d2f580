// What the listing tests of the built program share with each family's own
// listing cases: a CSV reader (RFC 4180) and the checks every CSV of a
// listing or preview passes, and the two tables of cases that each family's
// tests fill (tests/formats/FAMILY/FAMILY_listing_program_test.cc) and
// tests/app/listing_program_test.cc runs.
#ifndef RFRETUNE_TESTS_APP_LISTING_CHECKS_H_
#define RFRETUNE_TESTS_APP_LISTING_CHECKS_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace rfretune::testing {

using CsvTable = std::vector<std::vector<std::string>>;

// Rows end in "\r\n", the last one too; a field is bare (no quote, comma or
// line end in it) or quoted, with a quote inside written twice. Nothing for
// text that breaks any of this.
std::optional<CsvTable> ReadCsv(const std::string& text);

// The index of each column of a header row.
std::map<std::string, std::size_t> Columns(const std::vector<std::string>& header);

// "48 8F" as the bytes it names: pairs of upper-case hex digits, one blank
// between pairs.
std::optional<Bytes> HexBytes(const std::string& text);

// The text with each "\n" written "\r\n".
std::string WithCrLf(const std::string& text);

// The checks every CSV of a listing or preview passes: one header, rows as
// wide as it, hex columns of whole bytes, MHz columns with the file's
// decimals, present exactly where their hex reads as a number.
void CheckCsv(const std::string& csv, const std::vector<std::string>& header, int decimals,
              bool packed_decimal, const std::vector<std::string>& record_hex);

extern const std::vector<std::string> kListingHeader;
extern const std::vector<std::string> kPreviewHeader;

// What a listing shows after a frequency outside 902-928 MHz.
inline const std::string kOutsideBand = " (outside 902-928 MHz)";

// A whole listing of a small file.
struct GoldenCase {
  const char* name;
  const char* ending;
  Bytes (*build)();
  std::string expected;  // "\n" for each "\r\n"
};

void PrintTo(const GoldenCase& c, std::ostream* out);

class ListingGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

// Whole CSV rows of small files, written out from the layouts: the columns
// that say "yes" (mhz_derived, outside_band) beside rows that leave them
// empty, in the listing and in the preview, whose columns speak of the new
// value. Codes are steps of 12.5 kHz stored low byte first; 902.0000 MHz is
// code 4080 for the TK-431, 35792 for the TK-930 and 36848 for the TK-940.
struct CsvRowsCase {
  const char* name;
  const char* ending;
  Bytes (*build)();
  // Rows that the CSV of --list and of --dry-run holds, each whole, without
  // its "\r\n".
  std::vector<std::string> listing_rows;
  std::vector<std::string> preview_rows;
};

void PrintTo(const CsvRowsCase& c, std::ostream* out);

class CsvRowsTest : public ::testing::TestWithParam<CsvRowsCase> {};

// A case's own name as its test's name.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_APP_LISTING_CHECKS_H_
