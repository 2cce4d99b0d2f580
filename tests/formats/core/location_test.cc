// A location's text, as the listing shows it and a plan names it, and the
// value read back from it.
#include "formats/core/location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rfretune {
namespace {

using Unit = Location::Unit;
using Part = Location::Part;

TEST(LocationTest, TextRoundTrips) {
  struct Case {
    Location location;
    std::string text;
  };
  const Case cases[] = {
      {{Unit::kSystem, 1}, "system 1"},
      {{Unit::kSystem, 32, Part::kGroup, 240}, "system 32 group 240"},
      {{Unit::kSystem, 1, Part::kGroup, 0}, "system 1 group 0"},
      {{Unit::kSystem, 3, Part::kRecord, 7}, "system 3 record 7"},
      {{Unit::kBlock, 16}, "block 16"},
      {{Unit::kBlock, 2, Part::kSlot, 4}, "block 2 slot 4"},
      {{Unit::kRecord, 1, Part::kCode, 5}, "record 1 code 5"},
      {{Unit::kSystem, 2147483647}, "system 2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocationText(c.location), c.text);
    EXPECT_EQ(ParseLocation(c.text), c.location) << c.text;
  }
}

TEST(LocationTest, AnyOtherTextNamesNoLocation) {
  for (const std::string text :
       {"", "system", "system ", "system 1 ", " system 1", "system  1", "System 1", "system 01",
        "system +1", "system -1", "system 1.0", "system 2147483648", "system 1 group",
        "system 1 group 3 group 4", "system 1 group 3 ", "galaxy 1", "system 1 block 2",
        "system 1 system 2", "block 1 slot x", "offset 12"}) {
    EXPECT_EQ(ParseLocation(text), std::nullopt) << '"' << text << '"';
  }
}

// Each record of a system gets a location of its own, and "group G" only
// for the record the editor would show for G.
TEST(LocationTest, RecordsTheEditorDoesNotShowAreNamedByTheirPlace) {
  const std::vector<GroupedRecord> records = {
      {3, true},             // 1: shown for group 3
      {5, true},             // 2: a later record repeats 5
      {5, false},            // 3: cut by the end of the file, not seen: 2 is not repeated by it
      {5, true},             // 4: the last seen with 5: shown
      {std::nullopt, true},  // 5: its group number lies past the end
      {0, true},             // 6: below the editor's range
      {241, true},           // 7: above it
      {240, true},           // 8: the top of the range
      {9, false},            // 9: not seen, though no other has 9
  };
  std::vector<std::string> texts;
  for (const Location& location : SystemRecordLocations(3, records, 1, 240)) {
    texts.push_back(LocationText(location));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"system 3 group 3", "system 3 record 2",
                                             "system 3 record 3", "system 3 group 5",
                                             "system 3 record 5", "system 3 record 6",
                                             "system 3 record 7", "system 3 group 240",
                                             "system 3 record 9"}));
}

}  // namespace
}  // namespace rfretune
