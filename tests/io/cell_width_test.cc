// The cells a character takes on a terminal or a console, and the UTF-8
// decoding that finds the characters of a line.
#include "io/cell_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rfretune {
namespace {

// Checks the cells CellWidth gives single code points, the range table behind it, how DecodeUtf8
// splits bytes into characters, and the totals CellsOf adds up for whole strings. Each test walks
// a table of cases and names the failing case in its message. The width cases sit on both edges of
// each zero- and two-cell range, so a boundary off by one fails. Code points outside every range,
// even past U+10FFFF, must come out as one cell.
TEST(CellWidthTest, EachCodePointTakesItsCells) {
  // Each case has a description for the failure message, the code point, and the cells it should
  // take.
  const struct {
    const char* what;
    char32_t code_point;
    int cells;
  } cases[] = {
      {"NUL, before the first range", 0x0000, 1},
      {"a letter", U'A', 1},
      {"a tilde", U'~', 1},
      {"e acute, precomposed", 0x00E9, 1},
      {"the plus-minus sign, of ambiguous width", 0x00B1, 1},
      {"the soft hyphen, drawn as a hyphen", 0x00AD, 1},
      {"the last code point before the combining accents", 0x02FF, 1},
      {"the combining grave accent, first of its range", 0x0300, 0},
      {"the combining acute accent", 0x0301, 0},
      {"the last combining accent of the block", 0x036F, 0},
      {"the first character after them", 0x0370, 1},
      {"an enclosing circle", 0x20DD, 0},
      {"the zero-width space", 0x200B, 0},
      {"the zero-width non-joiner", 0x200C, 0},
      {"the zero-width joiner", 0x200D, 0},
      {"the left-to-right mark", 0x200E, 0},
      {"the byte order mark", 0xFEFF, 0},
      {"a variation selector", 0xFE0F, 0},
      {"a supplementary variation selector", 0xE0100, 0},
      {"a tag character", 0xE0041, 0},
      {"an unassigned default ignorable", 0xE0FFF, 0},
      {"the last code point before the Hangul leading consonants", 0x10FF, 1},
      {"the first Hangul leading consonant", 0x1100, 2},
      {"the last Hangul leading consonant", 0x115F, 2},
      {"a Hangul conjoining vowel, joined to the consonant before it", 0x1160, 0},
      {"a Hangul final consonant", 0x11A8, 0},
      {"a CJK ideograph", 0x4E2D, 2},
      {"the first ideograph of extension A", 0x3400, 2},
      {"the ideographic space", 0x3000, 2},
      {"a Hangul syllable", 0xAC00, 2},
      {"the last Hangul syllable", 0xD7A3, 2},
      {"a fullwidth capital A", 0xFF21, 2},
      {"the last fullwidth form", 0xFF60, 2},
      {"a halfwidth katakana, right after it", 0xFF61, 1},
      {"an emoji of wide presentation", 0x1F600, 2},
      {"a heart, an emoji of text presentation", 0x2764, 1},
      {"an ideograph of extension B", 0x20000, 2},
      {"an unassigned code point kept for ideographs", 0x2FFFD, 2},
      {"a noncharacter after them", 0x2FFFE, 1},
      {"a private use character, of ambiguous width", 0xE000, 1},
      {"the last code point", 0x10FFFF, 1},
      {"past the last code point", 0x110000, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellWidth(c.code_point), c.cells) << c.what;
  }
}

// The binary search needs sorted, disjoint ranges, and a range of one cell
// would be a code point the search reports twice.
TEST(CellWidthTest, TheTableIsSortedAndDisjoint) {
  // The ASSERT stops the test on an empty table, so the back() call below is never made on it.
  const auto ranges = CellWidthRanges();
  ASSERT_FALSE(ranges.empty());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << "range " << i;
    EXPECT_TRUE(ranges[i].cells == 0 || ranges[i].cells == 2) << "range " << i;
    if (i > 0) {
      // Strictly less: two ranges that share an end point, such as one ending at 0x036F and the
      // next starting there, fail here.
      EXPECT_LT(ranges[i - 1].last, ranges[i].first) << "range " << i;
    }
  }
  // No range may reach past the last code point, 0x10FFFF.
  EXPECT_LE(ranges.back().last, 0x10FFFFu);
}

TEST(CellWidthTest, DecodesUtf8AsTerminalsShowIt) {
  // Every invalid byte, and every cut-short start, decodes to this one mark.
  constexpr char32_t kBad = kReplacementCharacter;
  const struct {
    const char* what;
    std::string text;
    std::vector<Utf8Character> characters;
  } cases[] = {
      {"ASCII", "a~", {{U'a', 1}, {U'~', 1}}},
      {"two bytes", "\xC3\xA9", {{0xE9, 2}}},
      {"three bytes", "\xE4\xB8\xAD", {{0x4E2D, 3}}},
      {"four bytes", "\xF0\x9F\x98\x80", {{0x1F600, 4}}},
      {"the last code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
      {"a stray continuation byte",
       "\x80"
       "a",
       {{kBad, 1}, {U'a', 1}}},
      {"bytes that never start a character", "\xC0\xAF\xFF", {{kBad, 1}, {kBad, 1}, {kBad, 1}}},
      {"an overlong three-byte form", "\xE0\x80\xAF", {{kBad, 1}, {kBad, 1}, {kBad, 1}}},
      {"a surrogate", "\xED\xA0\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}},
      {"a character cut short by a letter, one mark for its start",
       "\xF0\x9F\x98"
       "a",
       {{kBad, 3}, {U'a', 1}}},
      {"a character cut short by the end", "a\xE4\xB8", {{U'a', 1}, {kBad, 2, true}}},
  };
  for (const auto& c : cases) {
    std::vector<Utf8Character> found;
    // Steps by each result's length, as a caller walking a line would: for "\x80a" the stray byte
    // gives length 1, so at moves to 1, and 'a' moves it to 2, ending the loop.
    for (std::size_t at = 0; at < c.text.size(); at += found.back().length) {
      found.push_back(DecodeUtf8(c.text, at));
    }
    // ASSERT keeps the index loop below within both vectors.
    ASSERT_EQ(found.size(), c.characters.size()) << c.what;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].code_point, c.characters[i].code_point) << c.what << ", character " << i;
      EXPECT_EQ(found[i].length, c.characters[i].length) << c.what << ", character " << i;
      // cut_short is set only when the end of the text breaks a character: "a\xE4\xB8" gives one
      // mark of length 2 marked cut short. A start broken by a letter instead gives length 3 with
      // the flag left clear.
      EXPECT_EQ(found[i].cut_short, c.characters[i].cut_short) << c.what << ", character " << i;
    }
  }
}

TEST(CellWidthTest, TextTakesTheCellsOfItsCharacters) {
  const struct {
    const char* what;
    std::string text;
    std::size_t cells;
  } cases[] = {
      {"nothing", "", 0},
      {"a name", "radio.910", 9},
      {"a name in Chinese", "\u65E0\u7EBF.910", 8},
      {"e and a combining acute", "cafe\u0301", 4},
      {"a family emoji: three wide characters joined", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
       6},
      {"Hangul in conjoining jamo: one syllable block", "\u1112\u1161\u11AB", 2},
      {"bytes that are no character: one cell for each mark drawn", "\xFF\xE4\xB8", 2},
  };
  // The totals are sums of CellWidth over the decoded characters. The Chinese name is two wide
  // ideographs plus four narrow characters, 4 + 4 = 8. The joiners take no cells, so the family is
  // 3 × 2 = 6. "\xFF\xE4\xB8" draws two marks: one for 0xFF and one for the cut-short start.
  for (const auto& c : cases) {
    EXPECT_EQ(CellsOf(c.text), c.cells) << c.what;
  }
}

}  // namespace
}  // namespace rfretune
