// Whole listings and CSV rows of small TK-930 and TK-930HD files, through the built
// program: cases of the listing tests in tests/app/listing_program_test.cc,
// which this file is built into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/kpg5d/kpg5d_fixtures.h"
#include "formats/kpg5d/kpg5d_layout.h"
#include "tests/app/listing_checks.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::CaseName;
using testing::CsvRowsCase;
using testing::CsvRowsTest;
using testing::GoldenCase;
using testing::kOutsideBand;
using testing::ListingGoldenTest;

// "record R code C: TEXT" for every code from record `record`, code `code`
// on, of a layout of `records` records of `codes` codes.
std::string CodeLines(int record, int code, int records, int codes, const std::string& text) {
  std::string lines;
  for (; record <= records; ++record, code = 1) {
    for (; code <= codes; ++code) {
      lines +=
          "record " + std::to_string(record) + " code " + std::to_string(code) + ": " + text + "\n";
    }
  }
  return lines;
}

const std::string kCodeOutside = "frequency outside the file [partly outside the file]";

const GoldenCase kGoldenCases[] = {
    {"Tk930WholeFile", ".B80",
     [] {
       return Kpg5dImage(Kpg5dLayoutOf(Kpg5dModel::kTk930), 31713, 0x5AA5)
           .SetCode(0, 1, 35792)
           .SetCode(0, 2, 33232)
           .Bytes();
     },
     "KPG5D file of a TK-930\n"
     "record 1 code 1: frequency code 31713 (851.0125 MHz, derived)" +
         kOutsideBand +
         "\n"
         "record 1 code 2: frequency code 35792 (902.0000 MHz, derived)\n"
         "record 1 code 3: frequency code 33232 (870.0000 MHz, derived)" +
         kOutsideBand + "\n" +
         CodeLines(1, 4, 6, 4, "frequency code 31713 (851.0125 MHz, derived)" + kOutsideBand)},
    {"Tk930HdFileCutInACode", ".F80",
     [] {
       const Kpg5dLayout& layout = Kpg5dLayoutOf(Kpg5dModel::kTk930Hd);
       Bytes bytes = Kpg5dImage(layout, 33000, 0x5AA5).SetCode(0, 0, 36600).Bytes();
       bytes.resize(Kpg5dCodeOffset(layout, 0, 3) + 1);
       return bytes;
     },
     "KPG5D file of a TK-930HD\n"
     "record 1 code 1: frequency code 36600 (912.1000 MHz, derived)\n"
     "record 1 code 2: frequency code 33000 (867.1000 MHz, derived)" +
         kOutsideBand +
         "\n"
         "record 1 code 3: frequency code 33000 (867.1000 MHz, derived)" +
         kOutsideBand + "\n" + CodeLines(1, 4, 10, 10, kCodeOutside)},
};

INSTANTIATE_TEST_SUITE_P(Kpg5d, ListingGoldenTest, ::testing::ValuesIn(kGoldenCases), CaseName());

const CsvRowsCase kCsvRowsCases[] = {
    {"Tk930DerivedCodes",
     ".B80",
     [] {
       // Codes at offsets 150, 152, 154, ...: the first two in the two source
       // ranges, the third just above them; the rest stay at 35792.
       return Kpg5dImage(Kpg5dLayoutOf(Kpg5dModel::kTk930), 35792, 0x5AA5)
           .SetCode(0, 0, 31713)
           .SetCode(0, 1, 33231)
           .SetCode(0, 2, 33232)
           .Bytes();
     },
     {"record 1 code 1,,851.0125,31713,E1 7B,,,,,,,,yes,yes",
      "record 1 code 2,,869.9875,33231,CF 81,,,,,,,,yes,yes",
      "record 1 code 3,,870.0000,33232,D0 81,,,,,,,,yes,yes",
      "record 1 code 4,,902.0000,35792,D0 8B,,,,,,,,yes,"},
     {"record 1 code 1,frequency,150,E1 7B,D1 8B,851.0125,902.0125,31713,35793,yes,",
      "record 1 code 2,frequency,152,CF 81,EF 93,869.9875,927.9875,33231,37871,yes,"}},
};

INSTANTIATE_TEST_SUITE_P(Kpg5d, CsvRowsTest, ::testing::ValuesIn(kCsvRowsCases), CaseName());

}  // namespace
}  // namespace rfretune
