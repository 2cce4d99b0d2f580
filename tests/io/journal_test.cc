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

TEST(JournalTest, ReadsBackWhatWasWritten) {
  for (const Journal& written : {TwoRanges(), Journal{1, 2, 0, "", {}}}) {
    Journal read;
    ASSERT_EQ(DecodeJournal(EncodeJournal(written), read), JournalState::kJournal);
    EXPECT_EQ(read, written);
  }
}

// A journal left by a killed run of an earlier build must still be read:
// the layout is fixed, numbers little-endian, the sum the CRC-32 of zip
// over everything before it (reckoned apart, by another implementation).
// The first layout differs only in its first line.
std::vector<std::uint8_t> LaidOut(const std::string& first_line, std::vector<std::uint8_t> sum) {
  std::vector<std::uint8_t> expected;
  const auto text = [&](const std::string& t) { expected.insert(expected.end(), t.begin(), t.end()); };
  const auto number = [&](std::uint64_t value) {
    for (int k = 0; k < 8; ++k) expected.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
  };
  text(first_line);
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
  expected.insert(expected.end(), sum.begin(), sum.end());
  return expected;
}

TEST(JournalTest, BytesKeepTheirLayout) {
  EXPECT_EQ(EncodeJournal(TwoRanges()), LaidOut("rfretune journal 2\n", {0xac, 0xbc, 0xd8, 0xb7}));
  Journal read;
  ASSERT_EQ(DecodeJournal(LaidOut("rfretune journal 1\n", {0xab, 0xb8, 0x06, 0x73}), read),
            JournalState::kJournal);
  EXPECT_EQ(read.layout, 1);
  read.layout = 2;
  EXPECT_EQ(read, TwoRanges());
  ASSERT_EQ(DecodeJournal(EncodeJournal(TwoRanges()), read), JournalState::kJournal);
  EXPECT_EQ(read.layout, 2);
}

// Bodies of every length modulo 4, so that a sum that skips the bytes
// after the last whole word is seen.
TEST(JournalTest, EveryFlippedBitAndEveryCutIsSeen) {
  for (const std::string backup : {"", "a", "ab", "abc"}) {
    Journal journal = TwoRanges();
    journal.backup = backup;
    const std::vector<std::uint8_t> bytes = EncodeJournal(journal);
    const std::size_t magic = std::string("rfretune journal 2\n").size();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        std::vector<std::uint8_t> flipped = bytes;
        flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
        Journal read;
        EXPECT_EQ(DecodeJournal(flipped, read),
                  at < magic ? JournalState::kNotOurs : JournalState::kDamaged)
            << "backup \"" << backup << "\" byte " << at << " bit " << bit;
      }
      std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(at));
      Journal read;
      EXPECT_EQ(DecodeJournal(cut, read),
                at < magic ? JournalState::kNotOurs : JournalState::kDamaged)
          << "backup \"" << backup << "\" cut at " << at;
    }
  }
}

TEST(JournalTest, OtherFilesAreNotOursAndASpentOneIsDone) {
  for (const std::string text : {"", "my notes\n", "rfretune journal 3\nabc", "RFRETUNE JOURNAL 1\n"}) {
    Journal read;
    EXPECT_EQ(DecodeJournal(std::vector<std::uint8_t>(text.begin(), text.end()), read),
              JournalState::kNotOurs)
        << text;
  }
  // Made spent over a whole journal, whatever follows the header.
  std::vector<std::uint8_t> spent = EncodeJournal(TwoRanges());
  const std::vector<std::uint8_t> header = SpentJournalHeader();
  std::copy(header.begin(), header.end(), spent.begin());
  Journal read;
  EXPECT_EQ(DecodeJournal(spent, read), JournalState::kSpent);
  EXPECT_EQ(DecodeJournal(header, read), JournalState::kSpent);
}

// A crafted journal's ranges are held to the file without a sum that can
// overflow: a range far outside, or one that wraps around, is outside.
TEST(JournalTest, RangesAreHeldToTheFileWithoutOverflow) {
  const std::vector<std::uint8_t> file = {1, 2, 3, 4, 5, 6, 7, 8};
  constexpr std::int64_t kFar = 0x7FFFFFFFFFFFFFFF;
  const struct {
    const char* what;
    std::vector<JournalRange> ranges;
    JournalFit fit;
  } cases[] = {
      {"no ranges", {}, JournalFit::kBefore},
      {"bytes before", {{2, {3, 4}, {9, 9}}}, JournalFit::kBefore},
      {"bytes after", {{2, {0, 0}, {3, 4}}}, JournalFit::kAfter},
      {"cut short", {{2, {3, 0}, {9, 4}}}, JournalFit::kPartly},
      {"changed since", {{2, {0, 4}, {9, 9}}}, JournalFit::kOther},
      {"up to the end", {{6, {7, 8}, {0, 0}}}, JournalFit::kBefore},
      {"past the end", {{7, {8, 0}, {0, 0}}}, JournalFit::kOutside},
      {"far outside", {{kFar, {1}, {2}}}, JournalFit::kOutside},
      {"wrapping around", {{kFar - 1, {1, 2, 3}, {4, 5, 6}}}, JournalFit::kOutside},
      {"before the start", {{-1, {1}, {2}}}, JournalFit::kOutside},
      {"lengths differ", {{0, {1, 2}, {2}}}, JournalFit::kOutside},
      {"a good range, then one outside", {{0, {1}, {2}}, {kFar, {1}, {2}}}, JournalFit::kOutside},
  };
  for (const auto& c : cases) {
    Journal journal{1, 2, 8, "", c.ranges};
    EXPECT_EQ(FitOf(journal, file, 8), c.fit) << c.what;
  }
  // A file shorter than the bytes read: the file's size bounds the ranges.
  EXPECT_EQ(FitOf(Journal{1, 2, 8, "", {{4, {5}, {0}}}}, file, 4), JournalFit::kOutside);
  // Decoded from crafted bytes, an offset beyond what a file can have is
  // damage.
  Journal far = TwoRanges();
  far.ranges[1].offset = -1;
  Journal read;
  EXPECT_EQ(DecodeJournal(EncodeJournal(far), read), JournalState::kDamaged);
}

}  // namespace
}  // namespace rfretune
