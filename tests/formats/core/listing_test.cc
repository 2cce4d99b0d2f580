// The shared reading and printing of a listing and a preview, over listings
// written out by hand: every family's lister feeds these same functions, and
// the whole program's output for each family is checked end to end in
// tests/app/listing_program_test.cc.
#include "formats/core/listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rfretune {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record as the listing shows it: its location and state by their text.
ListedRecord Record(std::string_view location, std::string_view state,
                    std::vector<ListedField> fields) {
  ListedRecord record{*ParseLocation(location), RecordState::kInUse, std::move(fields)};
  for (const RecordState known :
       {RecordState::kInUse, RecordState::kEmptySystem, RecordState::kNoGroups,
        RecordState::kTrunked, RecordState::kFreeBlock, RecordState::kPartlyOutside,
        RecordState::kOutside}) {
    if (StateText(known) == state) record.state = known;
  }
  EXPECT_EQ(StateText(record.state), state);
  return record;
}

ListedField Field(FieldKind kind, std::int64_t offset, int width, FieldCoding coding = {}) {
  return {kind, offset, width, coding};
}

FieldCoding Code(std::int64_t code_at_902_mhz, bool derived) {
  return {FieldCoding::Kind::kCode, code_at_902_mhz, derived, 0};
}

FieldCoding Digits(std::int64_t hertz_per_unit) {
  return {FieldCoding::Kind::kPackedDecimal, 0, false, hertz_per_unit};
}

struct ReadingCase {
  const char* name;
  FieldCoding coding;
  Bytes bytes;
  std::optional<std::int64_t> hertz;
  std::optional<std::int64_t> code;
  int decimals;
};

class ReadFieldTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadFieldTest, ReadsValueCodeAndDecimals) {
  const ReadingCase& c = GetParam();
  const int width = static_cast<int>(c.bytes.size());
  const FieldReading reading = ReadField(Field(FieldKind::kReceive, 0, width, c.coding), c.bytes);
  EXPECT_EQ(reading.bytes, c.bytes);
  EXPECT_EQ(reading.hertz, c.hertz);
  EXPECT_EQ(reading.code, c.code);
  EXPECT_EQ(reading.decimals, c.decimals);
  EXPECT_EQ(reading.derived, c.coding.derived);
}

INSTANTIATE_TEST_SUITE_P(
    Codings, ReadFieldTest,
    ::testing::Values(
        // 0x9810 = 38928, 2080 steps of 12.5 kHz above 36848.
        ReadingCase{"CodeLowByteFirst", Code(36848, false), {0x10, 0x98}, 928000000, 38928, 4},
        ReadingCase{"CodeBelowItsBase", Code(36848, false), {0x00, 0x00}, 441400000, 0, 4},
        ReadingCase{"DerivedCode", Code(4080, true), {0x41, 0x1A}, 935012500, 6721, 4},
        // Ten hertz a unit: 93512500 is 935.12500 MHz, most significant pair last.
        ReadingCase{"TenHertzDigits", Digits(10), {0x00, 0x25, 0x51, 0x93}, 935125000, {}, 5},
        // A hundred hertz a unit behind a leading 0: 09021250 is 902.1250 MHz.
        ReadingCase{"HundredHertzDigits", Digits(100), {0x50, 0x12, 0x02, 0x09}, 902125000, {}, 4},
        ReadingCase{"LowNibbleNotADigit", Digits(10), {0x0A, 0x25, 0x51, 0x93}, {}, {}, 5},
        ReadingCase{"HighNibbleNotADigit", Digits(100), {0x50, 0x12, 0x02, 0xA9}, {}, {}, 4}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return info.param.name; });

TEST(ListingTextTest, RunsOfAlikeSystemsShareALineAndNothingElseDoes) {
  const FileListing listing{"Test file",
                            {Record("system 1", "empty system", {}),
                             Record("system 2", "empty system", {}),
                             Record("system 3", "empty system", {}),
                             Record("system 4", "no groups", {}),
                             Record("system 6", "no groups", {}),
                             Record("system 7", "outside the file", {}),
                             Record("system 8", "outside the file", {}),
                             // A trunked system's line heads its records:
                             // it joins no run.
                             Record("system 9", "trunked system", {}),
                             Record("system 10", "trunked system", {}),
                             Record("system 10 group 1", "trunked system", {}),
                             Record("system 11", "trunked system", {})}};
  EXPECT_EQ(ListingText(listing, ByteImage{}, false),
            "Test file\r\n"
            "systems 1 to 3: empty system\r\n"
            "system 4: no groups\r\n"
            "system 6: no groups\r\n"
            "systems 7 to 8: outside the file\r\n"
            "system 9: trunked system\r\n"
            "system 10: trunked system\r\n"
            "system 10 group 1: trunked system\r\n"
            "system 11: trunked system\r\n");
}

// A field the end of the file cuts through shows no value: the bytes past
// the end read as 0 and would show a frequency the file does not hold.
TEST(ListingTextTest, FieldPastTheEndShowsNoValue) {
  const ByteImage bytes(Bytes{0x10, 0x98, 0x02, 0x10});
  const FileListing listing{
      "Test file",
      {Record("system 1 group 1", "",
        {Field(FieldKind::kFrequency, 0, 2, Code(36848, false)), Field(FieldKind::kFlags, 2, 1)}),
       Record("system 1 group 2", "partly outside the file",
        {Field(FieldKind::kFrequency, 3, 2, Code(36848, false)), Field(FieldKind::kFlags, 5, 1)})}};
  EXPECT_EQ(ListingText(listing, bytes, false),
            "Test file\r\n"
            "system 1 group 1: frequency 928.0000 MHz, flags 0x02\r\n"
            "system 1 group 2: frequency outside the file, flags outside the file "
            "[partly outside the file]\r\n");
  EXPECT_EQ(ListingText(listing, bytes, true),
            "location,state,frequency_mhz,frequency_code,frequency_hex,receive_mhz,receive_hex,"
            "transmit_mhz,transmit_hex,flags_hex,receive_attribute_hex,transmit_attribute_hex,"
            "mhz_derived,outside_band\r\n"
            "system 1 group 1,,928.0000,38928,10 98,,,,,02,,,,\r\n"
            "system 1 group 2,partly outside the file,,,,,,,,,,,,\r\n");
}

TEST(ListingTextTest, CsvQuotesFieldsWithCommasQuotesAndLineEnds) {
  EXPECT_EQ(CsvRow({"a,b", "say \"no\"", "line\r\nbreak", "plain", ""}),
            "\"a,b\",\"say \"\"no\"\"\",\"line\r\nbreak\",plain,\r\n");
}

// What a reader of the row would otherwise take differently: a column
// lost after an empty first field, blanks trimmed from an unquoted field.
TEST(ListingTextTest, CsvKeepsEveryFieldAsItIs) {
  struct Case {
    std::vector<std::string> fields;
    std::string row;
  };
  const Case cases[] = {
      {{"", "x"}, ",x\r\n"},
      {{"", "", "x"}, ",,x\r\n"},
      {{"", ""}, ",\r\n"},
      {{""}, "\r\n"},
      {{}, "\r\n"},
      {{" a", "b ", "\tc", "d\t", " "}, "\" a\",\"b \",\"\tc\",\"d\t\",\" \"\r\n"},
      {{"a b", "a\tb"}, "a b,a\tb\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvRow(c.fields), c.row) << testing::PrintToString(c.fields);
}

TEST(PreviewTextTest, NamesChangedFieldsAndEveryByteNoFieldHolds) {
  const ByteImage before(Bytes{0x00, 0x25, 0x51, 0x93, 0x33, 0xEE});
  const FileListing listing{"Test file",
                            {Record("system 1 group 1", "",
                              {Field(FieldKind::kReceive, 0, 4, Digits(10)),
                               Field(FieldKind::kReceiveAttribute, 4, 1)})}};
  const ByteChanges changes{
      {2, {0x51, 0x71}}, {3, {0x93, 0x92}}, {4, {0x33, 0x32}}, {5, {0xEE, 0xEF}}};
  EXPECT_EQ(PreviewText(listing, before, changes, false),
            "system 1 group 1: receive 935.12500 MHz -> 927.12500 MHz\r\n"
            "system 1 group 1: receive attribute 51 -> 50\r\n"
            "byte at offset 5: 0xEE -> 0xEF\r\n"
            "1 frequency and 2 other bytes would change.\r\n");
  EXPECT_EQ(PreviewText(listing, before, changes, true),
            "location,field,offset,old_hex,new_hex,old_mhz,new_mhz,old_code,new_code,"
            "mhz_derived,outside_band\r\n"
            "system 1 group 1,receive,0,00 25 51 93,00 25 71 92,935.12500,927.12500,,,,\r\n"
            "system 1 group 1,receive attribute,4,33,32,,,,,,\r\n"
            "offset 5,byte,5,EE,EF,,,,,,\r\n");
}

// The same field at two locations is one line, naming them in the order of
// the listing; a field that only overlaps it is a field of its own.
TEST(PreviewTextTest, FieldAtSeveralLocationsIsOneLineAndAnOverlappingFieldIsAnother) {
  const ByteImage before(Bytes{0x10, 0x98});
  const FileListing listing{
      "Test file",
      {Record("system 2 group 1", "", {Field(FieldKind::kFrequency, 0, 2, Code(36848, false))}),
       Record("system 1 group 5", "", {Field(FieldKind::kFrequency, 0, 2, Code(36848, false))}),
       Record("system 3 group 1", "", {Field(FieldKind::kFlags, 1, 1)})}};
  const ByteChanges changes{{0, {0x10, 0x20}}, {1, {0x98, 0x97}}};
  EXPECT_EQ(PreviewText(listing, before, changes, false),
            "system 2 group 1, system 1 group 5: frequency 928.0000 MHz -> 925.0000 MHz\r\n"
            "system 3 group 1: flags 0x98 -> 0x97\r\n"
            "1 frequency and 1 other byte would change.\r\n");
  EXPECT_EQ(PreviewText(listing, before, changes, true),
            "location,field,offset,old_hex,new_hex,old_mhz,new_mhz,old_code,new_code,"
            "mhz_derived,outside_band\r\n"
            "system 2 group 1; system 1 group 5,frequency,0,10 98,20 97,928.0000,925.0000,38928,"
            "38688,,\r\n"
            "system 3 group 1,flags,1,98,97,,,,,,\r\n");
}

TEST(PreviewTextTest, NothingToChange) {
  const FileListing listing{"Test file", {Record("system 1", "empty system", {})}};
  EXPECT_EQ(PreviewText(listing, ByteImage{}, {}, false),
            "0 frequencies and 0 other bytes would change.\r\n");
  EXPECT_EQ(PreviewText(listing, ByteImage{}, {}, true),
            "location,field,offset,old_hex,new_hex,old_mhz,new_mhz,old_code,new_code,"
            "mhz_derived,outside_band\r\n");
}

}  // namespace
}  // namespace rfretune
