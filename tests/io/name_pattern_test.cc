// Names with wildcards: which names a pattern matches, where its last part
// begins, and when a name counts as a pattern at all. Pure text, so tested
// on both systems; the comparison of letters in either case that the
// Windows file system makes is tested on Windows.
#include "io/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include "io/matching_files.h"
#endif

namespace rfretune {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(NamePatternTest, MatchesWholeNamesWithStarsAndQuestionMarks) {
  const std::string many_as(200, 'a');
  const MatchCase cases[] = {
      {"rad*.910", "radio.910", true},
      {"rad*.910", "rad.910", true},  // * takes nothing as well
      {"rad*.910", "RADIO.910", true},
      {"RAD*.910", "radio.910", true},
      // The long name alone decides: the system's own matching would take
      // radio.9101 through its short name RADIO~1.910.
      {"rad*.910", "radio.9101", false},
      {"rad*.910", "xradio.910", false},
      {"*.910", "a.b.910", true},
      {"*", "radio.910", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?", "a", true},
      {"??", "a", false},
      {"radio.9?0", "radio.910", true},
      // No rule of MS-DOS: a ? at the end takes one character, never none,
      // and *.* wants a dot.
      {"radio.91?", "radio.91", false},
      {"*.*", "radio", false},
      {"*.*", "radio.910", true},
      // ? is one character, however many bytes it takes.
      {"caf?.910", "caf\xc3\xa9.910", true},
      {"caf??.910", "caf\xc3\xa9.910", false},
      {"\xe6\x97\xa5?.910", "\xe6\x97\xa5\xe6\x9c\xac.910", true},
      {"?.910", "\xf0\x9f\x93\xbb.910", true},
      // A byte that is not UTF-8 is one character, equal only to itself.
      {"?.910", "\xff.910", true},
      {"\xff*", "\xff.910", true},
      {"\xfe*", "\xff.910", false},
      {"caf\xc3*", "caf\xc3\xa9.910", false},
      // Brackets and the like are characters like any other.
      {"[ab].910", "a.910", false},
      {"[ab].910", "[AB].910", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "abcb", false},
      {"*a*a", "aa", true},
      {"*a*a*a", "aa", false},
      {"**a", "a", true},
      // Backtracking stays bounded where a naive matcher takes for ever.
      {"*a*a*a*a*a*a*a*a*b", many_as.c_str(), false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.name, SameIgnoringAsciiCase), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(NamePatternTest, OnlyTheComparisonGivenTakesLettersInEitherCase) {
  const auto exact = [](char32_t a, char32_t b) { return a == b; };
  EXPECT_FALSE(MatchesNamePattern("RAD*.910", "radio.910", exact));
  EXPECT_TRUE(MatchesNamePattern("rad*.910", "radio.910", exact));
  // The ASCII comparison leaves other letters alone.
  EXPECT_FALSE(MatchesNamePattern("CAF\xc3\x89*", "caf\xc3\xa9.910", SameIgnoringAsciiCase));
}

TEST(NamePatternTest, WhichNamesArePatterns) {
  const struct {
    const char* name;
    bool pattern;
  } cases[] = {
      {"radio.910", false},
      {"rad*.910", true},
      {"radio.9?0", true},
      {"?", true},
      {"C:\\kpg\\*.910", true},
      {"C:\\k?g\\radio.910", true},
      // The ? of the prefix that hands a name to the system as it is.
      {"\\\\?\\C:\\kpg\\radio.910", false},
      {"//?/C:/kpg/radio.910", false},
      {"\\??\\C:\\kpg\\radio.910", false},
      {"\\??\\C:\\kpg\\rad?o.910", true},
      {"\\\\?\\C:\\kpg\\rad*.910", true},
      {"\\\\?", true},
      {"x\\?\\radio.910", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsWildcard(c.name), c.pattern) << c.name;
}

TEST(NamePatternTest, TheLastPartStartsAfterTheLastSeparatorOrTheDrive) {
  const struct {
    const char* name;
    std::size_t start;
  } cases[] = {
      {"rad*.910", 0},
      {"C:rad*.910", 2},
      {"c:rad*.910", 2},
      {"1:rad*.910", 0},
      {"C:\\kpg\\rad*.910", 7},
      {"C:/kpg/rad*.910", 7},
      {"kpg/old\\rad*.910", 8},
      {"\\\\?\\C:\\kpg\\rad*.910", 11},
      {"\\\\server\\share\\*.DAT", 15},
      {"C:\\", 3},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LastPartStart(c.name), c.start) << c.name;
}

#if defined(_WIN32)
TEST(NamePatternTest, WindowsTakesLettersOfEveryScriptInEitherCase) {
  const struct {
    char32_t a, b;
    bool same;
  } cases[] = {
      {U'a', U'A', true},           {U'\u00e9', U'\u00c9', true},  // e acute
      {U'\u03c9', U'\u03a9', true},                                // omega
      {U'\u0436', U'\u0416', true},                                // zhe
      {U'a', U'b', false},          {U'\u00df', U'S', false},      // sharp s is not S
      {U'1', U'1', true},           {U'\U0001F4FB', U'\U0001F4FB', true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameCharacterInFileNames(c.a, c.b), c.same)
        << static_cast<unsigned>(c.a) << " and " << static_cast<unsigned>(c.b);
  }
  EXPECT_TRUE(MatchesNamePattern("CAF\xc3\x89*", "caf\xc3\xa9.910", SameCharacterInFileNames));
}
#else
TEST(NamePatternTest, WindowsTakesLettersOfEveryScriptInEitherCase) {
  GTEST_SKIP() << "the comparison is the Windows file system's own (CompareStringOrdinal)";
}
#endif

}  // namespace
}  // namespace rfretune
