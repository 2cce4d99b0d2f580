// Whole listings and CSV rows of small TK-941 and TK-940 files, through the built
// program: cases of the listing tests in tests/app/listing_program_test.cc,
// which this file is built into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/kpg25d/kpg25d_fixtures.h"
#include "formats/kpg25d/kpg25d_layout.h"
#include "tests/app/listing_checks.h"
#include "tests/app/program_run.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::CaseName;
using testing::CsvRowsCase;
using testing::CsvRowsTest;
using testing::Finished;
using testing::GoldenCase;
using testing::kOutsideBand;
using testing::ListingGoldenTest;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;
using testing::WithCrLf;

const GoldenCase kGoldenCases[] = {
    {"Tk941EmptyTrunkedAndCutSystems", ".910",
     [] {
       // System 4's second record loses its flag byte to the end of the
       // file, its third record the whole record, group number included.
       return Kpg25dImage(186)
           .AddSystem(0, 105, {{1, 39489, 0x00}, {2, 38928, 0x02}})
           .AddSystem(2, 143, {{1, 0xFF10, 0x00}})
           .AddSystem(3, 162, {{7, 36848, 0x06}, {8, 39568, 0x04}, {9, 39568, 0x04}})
           .Bytes();
     },
     "KPG25D file of a TK-941\n"
     "system 1 group 1: frequency 935.0125 MHz" +
         kOutsideBand +
         ", flags 0x00\n"
         "system 1 group 2: frequency 928.0000 MHz, flags 0x02\n"
         "system 2: empty system\n"
         "system 3: trunked system\n"
         "system 3 group 1: frequency 1257.6000 MHz" +
         kOutsideBand +
         ", flags 0x00 [trunked system]\n"
         "system 4 group 7: frequency 902.0000 MHz, flags 0x06\n"
         "system 4 record 2: frequency 936.0000 MHz" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "system 4 record 3: frequency outside the file, flags outside the file [partly outside "
         "the file]\n"
         "systems 5 to 32: empty system\n"},
    {"Tk940SystemsWithoutGroups", ".810",
     [] {
       // System 2 points before the start of the file; system 3 counts no
       // groups.
       return Kpg25dImage(124)
           .AddSystem(0, 105, {{3, 32768, 0x00}})
           .SetPointerBytes(1, 0x00, 0x01)
           .AddSystem(2, 124, {})
           .Bytes();
     },
     "KPG25D file of a TK-940\n"
     "system 1 group 3: frequency 851.0000 MHz" +
         kOutsideBand +
         ", flags 0x00\n"
         "systems 2 to 3: no groups\n"
         "systems 4 to 32: empty system\n"},
    {"Tk941FileCutInItsSystemTable", ".910",
     [] {
       // 60 bytes: the pointers of systems 1 to 26 and no group count.
       return Kpg25dImage(60).AddSystem(0, 105, {{1, 39489, 0x00}}).Bytes();
     },
     "KPG25D file of a TK-941\n"
     "system 1: outside the file\n"
     "systems 2 to 26: empty system\n"
     "systems 27 to 32: outside the file\n"},
};

INSTANTIATE_TEST_SUITE_P(Kpg25d, ListingGoldenTest, ::testing::ValuesIn(kGoldenCases), CaseName());

const CsvRowsCase kCsvRowsCases[] = {
    {"Tk940MhzReadFromTheFile",
     ".810",
     [] {
       // Records from offset 105 on: 870.1875 MHz moves to 928.1875, still
       // outside the band; 851.0000 moves to 902.0000; 870.2000 stays.
       return Kpg25dImage(162)
           .AddSystem(0, 105, {{1, 34303, 0x00}, {2, 32768, 0x02}, {3, 34304, 0x00}})
           .Bytes();
     },
     {"system 1 group 1,,870.1875,34303,FF 85,,,,,00,,,,yes",
      "system 1 group 3,,870.2000,34304,00 86,,,,,00,,,,yes"},
     {"system 1 group 1,frequency,106,FF 85,1F 98,870.1875,928.1875,34303,38943,,yes",
      "system 1 group 2,frequency,125,00 80,F0 8F,851.0000,902.0000,32768,36848,,"}},
};

INSTANTIATE_TEST_SUITE_P(Kpg25d, CsvRowsTest, ::testing::ValuesIn(kCsvRowsCases), CaseName());

// System 2's records begin at system 1's second record, so its first two
// records are system 1's last two: one field, shown at two locations, is
// one line naming both and one change in the summary, as the batch moves
// it once.
TEST(PreviewSharedFieldTest, OneLineNamesEveryLocationAndTheSummaryCountsItOnce) {
  TempDir dir;
  const Bytes image = Kpg25dImage(181)
                          .AddSystem(0, 105, {{1, 39489, 0x00}, {2, 39568, 0x06}, {3, 39488, 0x00}})
                          .AddSystem(1, 124, {{2, 39568, 0x06}, {3, 39488, 0x00}, {4, 39808, 0x00}})
                          .Bytes();
  const std::string name = dir.Write("shared.910", image);

  const Finished text = RunPiped({"--dry-run", name}, "");
  EXPECT_EQ(text.status, 0) << text.errors;
  EXPECT_EQ(text.output, WithCrLf("system 1 group 1: frequency 935.0125 MHz -> 927.0125 MHz\n"
                                  "system 1 group 2, system 2 group 2: frequency 936.0000 MHz -> "
                                  "907.0000 MHz\n"
                                  "system 1 group 2, system 2 group 2: flags 0x06 -> 0x04\n"
                                  "system 2 group 4: frequency 939.0000 MHz -> 926.0000 MHz\n"
                                  "3 frequencies and 1 other byte would change.\n"));

  const Finished csv = RunPiped({"--dry-run", "--csv", name}, "");
  EXPECT_EQ(csv.status, 0) << csv.errors;
  EXPECT_EQ(
      csv.output,
      WithCrLf("location,field,offset,old_hex,new_hex,old_mhz,new_mhz,old_code,new_code,"
               "mhz_derived,outside_band\n"
               "system 1 group 1,frequency,106,41 9A,C1 97,935.0125,927.0125,39489,38849,,\n"
               "system 1 group 2; system 2 group 2,frequency,125,90 9A,80 91,936.0000,"
               "907.0000,39568,37248,,\n"
               "system 1 group 2; system 2 group 2,flags,133,06,04,,,,,,\n"
               "system 2 group 4,frequency,163,80 9B,70 97,939.0000,926.0000,39808,38768,,\n"));
  EXPECT_EQ(ReadFileBytes(name), image);

  // The real run counts the same three moves.
  const Finished run = RunPiped({"--no-backup", name}, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Processing Complete. 3 Change(s) made."), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace rfretune
