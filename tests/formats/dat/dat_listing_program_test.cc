// Whole listings and CSV rows of small .DAT files, through the built
// program: cases of the listing tests in tests/app/listing_program_test.cc,
// which this file is built into.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dat/dat_fixtures.h"
#include "formats/dat/dat_layout.h"
#include "tests/app/listing_checks.h"
#include "tests/app/program_run.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::CaseName;
using testing::CheckCsv;
using testing::Columns;
using testing::CsvRowsCase;
using testing::CsvRowsTest;
using testing::CsvTable;
using testing::Finished;
using testing::GoldenCase;
using testing::kListingHeader;
using testing::kOutsideBand;
using testing::ListingGoldenTest;
using testing::ReadCsv;
using testing::RunPiped;
using testing::TempDir;

// Builds small KPG49D and KPG35D .DAT images with DatImage and checks the built program's output
// for them as whole listings and as CSV rows. kGoldenCases and kCsvRowsCases are instantiated into
// the shared ListingGoldenTest and CsvRowsTest suites. The last test reuses the first golden
// case's bytes to check single CSV columns of its odd records.
const GoldenCase kGoldenCases[] = {
    {"Kpg49dTrunkedNotANumberAndCutSystems", ".DAT",
     [] {
       const DatVariantDescription& v = kKpg49dDescription;
       // With size 318, system 4 at 250 puts record 2 at 282. Its receive code at 314 to 317 fits,
       // but its transmit code at 318 does not. Record 3 at 314 has its receive code at 346, past
       // the end. System 5's base of 400 puts its group count past the end too.
       DatImage image(v, 318);
       image
           .AddSystem(1, 120,
                      {DatRecordOf(v, 1, "935.1250", "902.0000", 51, 50),
                       DatRecordOf(v, 2, "927.9875", "896.1250")})
           .AddSystem(3, 200, {DatRecordOf(v, 5, "936.0000", "897.0000", 51, 51)},
                      /*trunked=*/true)
           // Record 2 of system 4 ends past the end of the file, after its
           // receive frequency; record 3 lies wholly past it.
           .AddSystem(4, 250,
                      {DatRecordOf(v, 7, "851.0125", "806.0125"),
                       DatRecordOf(v, 8, "927.9875", "896.1250"),
                       DatRecordOf(v, 9, "927.9875", "896.1250")})
           // System 5's group count lies past the end.
           .AddSystem(5, 400, {});
       // A nibble that is no decimal digit.
       image.SetByte(DatFrequencyOffset(image.RecordOrigin(1, 1), DatRole::kReceive), 0x5A);
       return image.Bytes();
     },
     "KPG49D file of a TK-481 or TK-981\n"
     "system 1 group 1: receive 935.12500 MHz" +
         kOutsideBand +
         ", transmit 902.00000 MHz, receive attribute 51, transmit attribute 50\n"
         "system 1 group 2: receive 5A 87 79 92 (not a number), transmit 896.12500 MHz" +
         kOutsideBand +
         ", receive attribute 50, transmit attribute 50\n"
         "system 2: empty system\n"
         "system 3: trunked system\n"
         "system 3 group 5: receive 936.00000 MHz" +
         kOutsideBand + ", transmit 897.00000 MHz" + kOutsideBand +
         ", receive attribute 51, transmit attribute 51 [trunked system]\n"
         "system 4 group 7: receive 851.01250 MHz" +
         kOutsideBand + ", transmit 806.01250 MHz" + kOutsideBand +
         ", receive attribute 50, transmit attribute 50\n"
         "system 4 record 2: receive 927.98750 MHz, transmit outside the file, receive attribute "
         "outside the file, transmit attribute outside the file [partly outside the file]\n"
         "system 4 record 3: receive outside the file, transmit outside the file, receive "
         "attribute outside the file, transmit attribute outside the file [partly outside the "
         "file]\n"
         "system 5: outside the file\n"
         "systems 6 to 32: empty system\n"},
    {"Kpg35dTrunkedSystemWithoutGroups", ".DAT",
     [] {
       // KPG35D keeps group counts and trunk markers in tables near the start of the file. So
       // systems 2 and 3 are listed as trunked and as having no groups, even though their base 300
       // lies past the end of the 220-byte file.
       const DatVariantDescription& v = kKpg35dDescription;
       return DatImage(v, 220)
           .AddSystem(1, 180, {DatRecordOf(v, 1, "937.5000", "898.7625")})
           .AddSystem(2, 300, {}, /*trunked=*/true)
           .AddSystem(3, 300, {})
           .Bytes();
     },
     "KPG35D file of a TK-481\n"
     "system 1 group 1: receive 937.5000 MHz" +
         kOutsideBand + ", transmit 898.7625 MHz" + kOutsideBand +
         "\n"
         "system 2: trunked system\n"
         "system 3: no groups\n"
         "systems 4 to 32: empty system\n"},
};

// CaseName supplies each instance's name from its case.
INSTANTIATE_TEST_SUITE_P(Dat, ListingGoldenTest, ::testing::ValuesIn(kGoldenCases), CaseName());

const CsvRowsCase kCsvRowsCases[] = {
    {"Kpg49dOneFrequencyOutsideTheBand",
     ".DAT",
     [] {
       const DatVariantDescription& v = kKpg49dDescription;
       // The hex columns hold the packed bytes, for example 00 25 51 93 for 935.1250. Only the row
       // whose receive value is 935.12500 ends in yes.
       return DatImage(v, 200)
           .AddSystem(1, 120,
                      {DatRecordOf(v, 1, "935.1250", "902.0000"),
                       DatRecordOf(v, 2, "927.9875", "902.0125")})
           .Bytes();
     },
     {"system 1 group 1,,,,,935.12500,00 25 51 93,902.00000,00 00 20 90,,32,32,,yes",
      "system 1 group 2,,,,,927.98750,50 87 79 92,902.01250,50 12 20 90,,32,32,,"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Dat, CsvRowsTest, ::testing::ValuesIn(kCsvRowsCases), CaseName());

// A .DAT frequency whose bytes are no decimal number has its hex and no MHz;
// a record cut by the end of the file has neither for the fields it lost.
TEST(CsvFixtureTest, FrequencyThatIsNoNumberHasHexAndNoMhz) {
  TempDir dir;
  // Checking the name guards the index, so reordering kGoldenCases fails here instead of reading
  // another case's rows.
  const GoldenCase& kpg49d = kGoldenCases[0];
  ASSERT_STREQ(kpg49d.name, "Kpg49dTrunkedNotANumberAndCutSystems");
  const std::string name = dir.Write("data.DAT", kpg49d.build());
  const Finished run = RunPiped({"--list", "--csv", name}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  CheckCsv(run.output, kListingHeader, 5, true, {"receive_hex"});
  const CsvTable rows = ReadCsv(run.output).value_or(CsvTable{});
  // Row 0 is the header, so each row index matches the listing's line number. Row 2 is system 1
  // group 2 and row 7 is system 4 record 2, which needs at least eight rows.
  ASSERT_GT(rows.size(), 7u);
  auto column = Columns(kListingHeader);
  // The 0x5A nibble leaves the receive hex but no MHz, while the transmit code of the same record
  // still converts.
  const std::vector<std::string>& not_a_number = rows[2];
  EXPECT_EQ(not_a_number[0], "system 1 group 2");
  EXPECT_EQ(not_a_number[column["receive_hex"]], "5A 87 79 92");
  EXPECT_EQ(not_a_number[column["receive_mhz"]], "");
  EXPECT_EQ(not_a_number[column["transmit_mhz"]], "896.12500");
  // Record 2's receive code lies inside the 318-byte file and keeps its MHz. Its transmit code
  // starts at 318, past the end, so both transmit columns are empty.
  const std::vector<std::string>& cut = rows[7];
  EXPECT_EQ(cut[0], "system 4 record 2");
  EXPECT_EQ(cut[column["state"]], "partly outside the file");
  EXPECT_EQ(cut[column["receive_mhz"]], "927.98750");
  EXPECT_EQ(cut[column["transmit_hex"]], "");
  EXPECT_EQ(cut[column["transmit_mhz"]], "");
}

}  // namespace
}  // namespace rfretune
