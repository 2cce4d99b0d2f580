// The work on a file's bytes in memory, where the page meets it and the
// command line does not: a frequency typed in a record's cell, and the
// words of every refusal.
#include "app/image_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/fixture_registry.h"

namespace rfretune {
namespace {

// Looks the name up among AllDemoFiles and wraps its bytes. An unknown name records a failure but
// still returns an empty image, so the test goes on and reports its own mismatches as well.
ByteImage Demo(const std::string& name) {
  for (const DemoFile& demo : AllDemoFiles()) {
    if (demo.name == name) return ByteImage(demo.bytes);
  }
  ADD_FAILURE() << "no demo file " << name;
  return ByteImage();
}

struct TypedCase {
  std::string file;
  std::string location;
  std::string column;
  std::string typed;
  // The expected refusal text without its CRLF ending; when empty, the value must be stored and
  // then shown by a listing of the new bytes.
  std::string refusal;  // empty: stored
};

class TypedFrequencyTest : public ::testing::TestWithParam<TypedCase> {};

// A refusal must leave done false, an empty list of changes and exactly those words plus CRLF. A
// stored value is checked by listing the new bytes and finding the typed text in that record's
// row.
TEST_P(TypedFrequencyTest, JudgedAsTheEditorJudgesIt) {
  const TypedCase& c = GetParam();
  const ByteImage before = Demo(c.file);
  const ImageRun run = SetFrequencyInImage(c.file, before, c.location, c.column, c.typed);
  if (!c.refusal.empty()) {
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.text, c.refusal + "\r\n");
    EXPECT_TRUE(run.changes.empty());
    return;
  }
  ASSERT_TRUE(run.done) << run.text;
  EXPECT_FALSE(run.changes.empty());
  // The listing of the new bytes shows the value typed in that record.
  const ImageRun listed = ListImage(c.file, run.after, true);
  std::string typed = c.typed;
  // A comma typed as the decimal mark is listed with a point, so "915,5000" is looked for as
  // "915.5000".
  for (char& ch : typed) ch = ch == ',' ? '.' : ch;
  // The row is found by a line break, its location and a comma, so "system 1 group 1" cannot match
  // the row of "system 1 group 10".
  EXPECT_NE(listed.text.find("\r\n" + c.location + ","), std::string::npos);
  const std::size_t row = listed.text.find("\r\n" + c.location + ",");
  // The row runs from its leading CRLF to the next one. The search starts two bytes on so that the
  // row's own break is not found again.
  EXPECT_NE(listed.text.substr(row, listed.text.find("\r\n", row + 2) - row).find(typed),
            std::string::npos)
      << listed.text.substr(row, 120);
}

// Stored cases leave the refusal empty. The others compare the program's words in full, so any
// change to a message must change them here too.
const TypedCase kTypedCases[] = {
    {"radio.910", "system 1 group 1", "frequency_mhz", "915.5000", ""},
    {"radio.910", "system 1 group 1", "frequency_mhz", "929", "Invalid Freq. out of range."},
    {"radio.910", "system 1 group 1", "frequency_mhz", "901.9875", "Invalid Freq. out of range."},
    {"radio.910", "system 1 group 1", "frequency_mhz", "", "Invalid Freq. out of range."},
    {"radio.910", "system 1 group 1", "frequency_mhz", "abc", "Invalid Freq. out of range."},
    {"radio.910", "system 1 group 1", "frequency_mhz", "915.51",
     "Invailid Freq. Not a 12.5kc step."},
    {"radio.910", "system 3 group 1", "frequency_mhz", "915", "Trunked System detected."},
    {"radio.910", "system 2", "frequency_mhz", "915", "no such record in the file"},
    {"radio.910", "system 1 group 99", "frequency_mhz", "915", "no such record in the file"},
    {"radio.910", "system 1 group 1", "receive_mhz", "915", "no such record in the file"},
    {"radio.910", "system 1 group 1", "flags_hex", "915", "this file has no such frequency"},
    {"radio.900", "block 1 slot 1", "frequency_mhz", "915", "this file has no such frequency"},
    {"kpg49d.dat", "system 1 group 1", "receive_mhz", "915,5000", ""},
    {"kpg49d.dat", "system 1 group 1", "transmit_mhz", "927.9875", ""},
    {"kpg35d.dat", "system 1 group 1", "transmit_mhz", "902.0125", ""},
    {"kpg35d.dat", "system 1 group 1", "transmit_mhz", "928.0125", "Invalid Freq. out of range."},
};

INSTANTIATE_TEST_SUITE_P(DemoFiles, TypedFrequencyTest, ::testing::ValuesIn(kTypedCases));

// A .DAT value typed for one direction marks that direction's attribute
// and leaves the other direction's bytes alone, as the editor does.
TEST(TypedFrequencyTest, ADatDirectionChangesOnlyItsOwnFields) {
  const ByteImage before = Demo("kpg49d.dat");
  const ImageRun receive =
      SetFrequencyInImage("kpg49d.dat", before, "system 1 group 1", "receive_mhz", "915.5");
  ASSERT_TRUE(receive.done) << receive.text;
  const std::string old_row = ListImage("kpg49d.dat", before, true).text;
  const std::string new_row = ListImage("kpg49d.dat", receive.after, true).text;
  // Splits the row of "system 1 group 1" at commas, from just past its CRLF up to the next CR. It
  // starts with one empty cell, so a row with k commas gives k+1 cells.
  const auto cells = [](const std::string& csv) {
    const std::size_t row = csv.find("\r\nsystem 1 group 1,") + 2;
    std::vector<std::string> cells(1);
    for (std::size_t k = row; k < csv.size() && csv[k] != '\r'; ++k) {
      if (csv[k] == ',') {
        cells.emplace_back();
      } else {
        cells.back() += csv[k];
      }
    }
    return cells;
  };
  const std::vector<std::string> was = cells(old_row);
  const std::vector<std::string> now = cells(new_row);
  // Equal counts make the indices below name the same column in both listings.
  ASSERT_EQ(was.size(), now.size());
  // location, state, frequency_mhz, frequency_code, frequency_hex,
  // receive_mhz, receive_hex, transmit_mhz, transmit_hex, flags_hex,
  // receive_attribute_hex, transmit_attribute_hex, ...
  EXPECT_EQ(now[5], "915.50000");
  EXPECT_EQ(now[7], was[7]);
  EXPECT_EQ(now[8], was[8]);
  EXPECT_EQ(now[11], was[11]);
}

TEST(ImageRefusalTest, EachFileTheProgramDoesNotTakeGetsItsWords) {
  // The same 64 zero bytes serve every name, so the expected words differ only by the name's
  // ending.
  const ByteImage bytes(std::vector<std::uint8_t>(64, 0));
  struct Case {
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {"radio.xyz", "File RADIO.XYZ not found\r\n"},
      {"radio.B90",
       "Processing data file for TK-931..\r\nTK-931 is no longer supported by RFRETUNE. Use "
       "RADPATCH.\r\n"},
      {"radio.f90",
       "Processing data file for TK-931HD..\r\nTK-931HD is no longer supported by RFRETUNE. Use "
       "RADPATCH.\r\n"},
      {"radio.DAT", "File not supported...\r\n"},
  };
  for (const Case& c : cases) {
    // Listing, preview, conversion and a typed frequency must each refuse every name, with done
    // false and the same words.
    for (const ImageRun& run :
         {ListImage(c.name, bytes, false), PreviewImage(c.name, bytes, true),
          ConvertImage(c.name, bytes),
          SetFrequencyInImage(c.name, bytes, "system 1 group 1", "frequency_mhz", "915")}) {
      EXPECT_FALSE(run.done) << c.name;
      EXPECT_EQ(run.text, c.text) << c.name;
    }
  }
}

}  // namespace
}  // namespace rfretune
