// Whole listings and CSV rows of small TK-431 files, through the built
// program: cases of the listing tests in tests/app/listing_program_test.cc,
// which this file is built into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/kpg16d/kpg16d_fixtures.h"
#include "formats/kpg16d/kpg16d_layout.h"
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

const GoldenCase kGoldenCases[] = {
    {"Tk431FreeBlockAndFileCutInASlotsFlags", ".900",
     [] {
       // Block 1 free; block 2 cut after the flag byte of slot 4, so that
       // slots 5 to 10 lose theirs; blocks 3 to 16 lie past the end.
       Bytes bytes = Kpg16dImage(6721, 0x00, 0x5AA5)
                         .SetMarker(0, 0xFF)
                         .SetSlot(1, 1, 4080, 0x12)
                         .SetSlot(1, 2, 6081, 0x00)
                         .Bytes();
       bytes.resize(Kpg16dBlockOffset(1) + Kpg16dBlock::SlotFlags(5));
       return bytes;
     },
     "KPG16D file of a TK-431\n"
     "block 1: free block\n"
     "block 2 slot 1: frequency code 4080 (902.0000 MHz, derived), flags 0x12\n"
     "block 2 slot 2: frequency code 6081 (927.0125 MHz, derived), flags 0x00\n"
     "block 2 slot 3: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags 0x00\n"
         "block 2 slot 4: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags 0x00\n"
         "block 2 slot 5: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 6: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 7: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 8: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 9: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 10: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "blocks 3 to 16: outside the file\n"},
};

INSTANTIATE_TEST_SUITE_P(Kpg16d, ListingGoldenTest, ::testing::ValuesIn(kGoldenCases), CaseName());

const CsvRowsCase kCsvRowsCases[] = {
    {"Tk431DerivedCodes",
     ".900",
     [] {
       // Block 1: slot 1 moves by the normal shift, slot 2 (flags 0x12) by
       // the alternative one, which clears flag 0x02; slot 3 and every other
       // slot stay at 4080, 902.0000 MHz.
       return Kpg16dImage(4080, 0x00, 0x5AA5)
           .SetSlot(0, 1, 6721, 0x00)
           .SetSlot(0, 2, 6721, 0x12)
           .Bytes();
     },
     {"block 1 slot 1,,935.0125,6721,41 1A,,,,,00,,,yes,yes",
      "block 1 slot 2,,935.0125,6721,41 1A,,,,,12,,,yes,yes",
      "block 1 slot 3,,902.0000,4080,F0 0F,,,,,00,,,yes,"},
     {"block 1 slot 1,frequency,32,41 1A,C1 17,935.0125,927.0125,6721,6081,yes,",
      "block 1 slot 2,frequency,34,41 1A,F1 0F,935.0125,902.0125,6721,4081,yes,",
      "block 1 slot 2,flags,93,12,10,,,,,,"}},
};

INSTANTIATE_TEST_SUITE_P(Kpg16d, CsvRowsTest, ::testing::ValuesIn(kCsvRowsCases), CaseName());

}  // namespace
}  // namespace rfretune
