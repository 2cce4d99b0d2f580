// Which bytes are UTF-8, and how user text shows in messages: one table,
// since a message escapes exactly the bytes that are not well-formed UTF-8
// (and the control characters).
#include "io/utf8_text.h"

#include <gtest/gtest.h>

#include "io/number_text.h"

namespace rfretune {
namespace {

// Each case checks IsUtf8 and PrintableText on the same text. A byte outside well-formed UTF-8
// shows as a backslash, "x" and two lowercase hex digits. A well-formed control character (C0,
// DEL, or a two-byte C1) has each of its bytes escaped the same way, while IsUtf8 still reports
// true.
TEST(Utf8TextTest, MessagesShowEveryByteThatIsNotUtf8Escaped) {
  const struct {
    const char* what;
    std::string text;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"ASCII", "radio.910", true, "radio.910"},
      {"empty", "", true, ""},
      {"two-byte letter", "caf\xC3\xA9.910", true, "caf\xC3\xA9.910"},
      {"no-break space, the first character after the C1 controls", "a\xC2\xA0z", true,
       "a\xC2\xA0z"},
      {"three-byte letters", "\xE3\x83\xA9\xE3\x82\xB8\xE3\x82\xAA.910", true,
       "\xE3\x83\xA9\xE3\x82\xB8\xE3\x82\xAA.910"},
      {"last character before the surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
      {"first character after the surrogates", "\xEE\x80\x80", true, "\xEE\x80\x80"},
      {"four-byte character", "\xF0\x9F\x93\xBB", true, "\xF0\x9F\x93\xBB"},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
      {"backslash", "C:\\radio.910", true, "C:\\radio.910"},
      {"Latin-1 letter", "caf\xE9.910", false, "caf\\xe9.910"},
      {"code page 850 letter", "caf\x82.910", false, "caf\\x82.910"},
      {"lone continuation byte", "a\x80z", false, "a\\x80z"},
      {"continuation byte after a whole character", "\xC3\xA9\xA9", false, "\xC3\xA9\\xa9"},
      {"two-byte character cut short at the end", "ab\xC3", false, "ab\\xc3"},
      {"three-byte character cut short before ASCII", "\xE2\x82x", false, "\\xe2\\x82x"},
      {"four-byte character cut short", "\xF0\x9F\x93", false, "\\xf0\\x9f\\x93"},
      {"lead byte followed by another lead byte", "\xC3\xC3\xA9", false, "\\xc3\xC3\xA9"},
      {"overlong slash, two bytes", "\xC0\xAF", false, "\\xc0\\xaf"},
      {"overlong, 0xC1", "\xC1\xBF", false, "\\xc1\\xbf"},
      {"overlong slash, three bytes", "\xE0\x80\xAF", false, "\\xe0\\x80\\xaf"},
      {"overlong, four bytes", "\xF0\x8F\xBF\xBF", false, "\\xf0\\x8f\\xbf\\xbf"},
      {"first surrogate", "\xED\xA0\x80", false, "\\xed\\xa0\\x80"},
      {"last surrogate", "\xED\xBF\xBF", false, "\\xed\\xbf\\xbf"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"},
      {"lead byte 0xF5", "\xF5\x80\x80\x80", false, "\\xf5\\x80\\x80\\x80"},
      {"0xFF", "radio\xFF.910", false, "radio\\xff.910"},
      {"0xFE 0xFF", "\xFE\xFF", false, "\\xfe\\xff"},
      // Control characters are well-formed UTF-8, and still escaped.
      {"escape sequence", "\x1B[2J.910", true, "\\x1b[2J.910"},
      {"bell and delete", "a\x07\x7F", true, "a\\x07\\x7f"},
      {"NUL", std::string("a\0b", 3), true, "a\\x00b"},
      {"C1 control CSI", "a\xC2\x9B[2J", true, "a\\xc2\\x9b[2J"},
      {"first C1 control", "\xC2\x80", true, "\\xc2\\x80"},
  };
  // `what` goes into each failure message, so a failure names its case even though the loop has no
  // SCOPED_TRACE.
  for (const auto& c : cases) {
    EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.what;
    EXPECT_EQ(PrintableText(c.text), c.shown) << c.what;
  }
}

// Only the first character is measured, whatever follows it: "\xE3\x83\xA9\xE3" gives 3 despite
// the cut lead byte after it. The result is 0 for empty text, for a leading continuation byte, or
// for a character cut short, as "\xE3\x83" is one byte short of the three its lead byte announces.
TEST(Utf8TextTest, CharacterLengthIsThatOfTheFirstCharacterOnly) {
  EXPECT_EQ(Utf8CharacterLength(""), 0u);
  EXPECT_EQ(Utf8CharacterLength("ab"), 1u);
  EXPECT_EQ(Utf8CharacterLength("\xC3\xA9xy"), 2u);
  EXPECT_EQ(Utf8CharacterLength("\xE3\x83\xA9\xE3"), 3u);
  EXPECT_EQ(Utf8CharacterLength("\xF0\x9F\x93\xBB\xFF"), 4u);
  EXPECT_EQ(Utf8CharacterLength("\xA9z"), 0u);
  EXPECT_EQ(Utf8CharacterLength("\xE3\x83"), 0u);
}

}  // namespace
}  // namespace rfretune
