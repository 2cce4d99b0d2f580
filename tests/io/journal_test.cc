// The journal's bytes: what is written reads back whole, and any change to
// them, a flipped bit or a cut end anywhere, is seen, so that no damaged
// journal is ever taken for a change to finish.
#include "io/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rfretune {
namespace {

Journal TwoRanges() {
  return Journal{0x0102030405060708u, 0x1112131415161718u, 4096, "dir/radio.910.bak",
                 {JournalRange{279, {0x53, 0x9a, 0x00}, {0xd3, 0x97, 0x00}},
                  JournalRange{600, {0x12}, {0x10}}}};
}

bool SameJournal(const Journal& a, const Journal& b) {
  if (a.volume != b.volume || a.number != b.number || a.size != b.size || a.backup != b.backup ||
      a.ranges.size() != b.ranges.size()) {
    return false;
  }
  for (std::size_t k = 0; k < a.ranges.size(); ++k) {
    if (a.ranges[k].offset != b.ranges[k].offset || a.ranges[k].before != b.ranges[k].before ||
        a.ranges[k].after != b.ranges[k].after) {
      return false;
    }
  }
  return true;
}

TEST(JournalTest, ReadsBackWhatWasWritten) {
  for (const Journal& written : {TwoRanges(), Journal{1, 2, 0, "", {}}}) {
    Journal read;
    ASSERT_EQ(DecodeJournal(EncodeJournal(written), read), JournalState::kJournal);
    EXPECT_TRUE(SameJournal(read, written));
  }
}

// A journal left by a killed run of an earlier build must still be read:
// the layout is fixed, numbers little-endian, the sum the CRC-32 of zip
// over everything before it (reckoned apart, by another implementation).
TEST(JournalTest, BytesKeepTheirLayout) {
  std::vector<std::uint8_t> expected;
  const auto text = [&](const std::string& t) { expected.insert(expected.end(), t.begin(), t.end()); };
  const auto number = [&](std::uint64_t value) {
    for (int k = 0; k < 8; ++k) expected.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
  };
  text("rfretune journal 1\n");
  number(0x0102030405060708u);
  number(0x1112131415161718u);
  number(4096);
  number(17);
  text("dir/radio.910.bak");
  number(2);
  number(279);
  number(3);
  expected.insert(expected.end(), {0x53, 0x9a, 0x00, 0xd3, 0x97, 0x00});
  number(600);
  number(1);
  expected.insert(expected.end(), {0x12, 0x10});
  expected.insert(expected.end(), {0xab, 0xb8, 0x06, 0x73});
  EXPECT_EQ(EncodeJournal(TwoRanges()), expected);
}

TEST(JournalTest, EveryFlippedBitAndEveryCutIsSeen) {
  const std::vector<std::uint8_t> bytes = EncodeJournal(TwoRanges());
  const std::size_t magic = std::string("rfretune journal 1\n").size();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<std::uint8_t> flipped = bytes;
      flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
      Journal read;
      EXPECT_EQ(DecodeJournal(flipped, read),
                at < magic ? JournalState::kNotOurs : JournalState::kDamaged)
          << "byte " << at << " bit " << bit;
    }
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(at));
    Journal read;
    EXPECT_EQ(DecodeJournal(cut, read), at < magic ? JournalState::kNotOurs : JournalState::kDamaged)
        << "cut at " << at;
  }
}

TEST(JournalTest, OtherFilesAreNotOurs) {
  for (const std::string text : {"", "my notes\n", "rfretune journal 2\nabc", "RFRETUNE JOURNAL 1\n"}) {
    Journal read;
    EXPECT_EQ(DecodeJournal(std::vector<std::uint8_t>(text.begin(), text.end()), read),
              JournalState::kNotOurs)
        << text;
  }
}

}  // namespace
}  // namespace rfretune
