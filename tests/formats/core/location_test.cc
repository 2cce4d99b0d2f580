// A location's text, as the listing shows it and a plan names it, and the
// value read back from it.
#include "formats/core/location.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace rfretune
