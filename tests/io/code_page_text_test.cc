// Piped text in the code page of the user's console or system, read as
// UTF-8. Windows only: the conversion is the system's.
#include "io/code_page_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/test_support.h"

namespace rfretune {
namespace {

TEST(CodePageTextTest, TextThatIsNotUtf8IsReadInTheCodePage) {
  const struct {
    const char* what;
    std::string text;
    unsigned code_page;
    std::string utf8;
  } cases[] = {
      {"ANSI Latin, 1252", "caf\xE9.910", 1252, "caf\xC3\xA9.910"},
      {"OEM Latin, 850", "caf\x82.910", 850, "caf\xC3\xA9.910"},
      {"OEM United States, 437", "caf\x82.910", 437, "caf\xC3\xA9.910"},
      {"Cyrillic, 1251", "\xF0\xE0\xE4\xE8\xEE.910", 1251,
       "\xD1\x80\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE.910"},
      // In code page 932 the second byte of a character can be 0x5C, a
      // backslash on its own: the whole text is read, so it stays part of
      // its character (U+30BD).
      {"Shift JIS trail byte 0x5C", "C:\\\x83\x5C.910", 932, "C:\\\xE3\x82\xBD.910"},
      // UTF-8 stays first: these bytes also read as 1252 ("cafÃ©").
      {"UTF-8 under 1252", "caf\xC3\xA9.910", 1252, "caf\xC3\xA9.910"},
      {"ASCII", "E", 850, "E"},
      {"empty", "", 1252, ""},
      // Text that the code page cannot read either stays as it is, and
      // names no file.
      {"not UTF-8 under code page 65001", "caf\xE9.910", CP_UTF8, "caf\xE9.910"},
      {"lead byte without its trail byte in 932", "radio\x83", 932, "radio\x83"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromCodePage(c.text, c.code_page), c.utf8) << c.what;
  }
}

TEST(CodePageTextTest, EachLineIsJudgedOnItsOwn) {
  CodePageInput input(
      std::make_unique<testing::StringInput>("caf\xE9.910\ncaf\xC3\xA9.910\nE\n\xE9t\xE9"), 1252);
  std::string line;
  for (const std::string expected :
       {"caf\xC3\xA9.910", "caf\xC3\xA9.910", "E", "\xC3\xA9t\xC3\xA9"}) {
    ASSERT_TRUE(input.ReadLine(line));
    EXPECT_EQ(line, expected);
  }
  EXPECT_FALSE(input.ReadLine(line));
  EXPECT_EQ(line, "");
}

}  // namespace
}  // namespace rfretune
