// The line editor as a terminal drives it: bytes in, the line and the
// escape sequences that draw it out. A character typed as several UTF-8
// bytes is edited, and drawn, as one.
#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <unistd.h>

#include "io/terminal.h"
#endif
#include "io/console.h"

namespace rfretune {
namespace {

TEST(TerminalLineEditorTest, EditsAndDrawsWholeCharacters) {
#if defined(_WIN32)
  GTEST_SKIP() << "the terminal's bytes and escape sequences are the Linux side of the editor; "
                  "Windows keys are tested in ConsoleKeysTest";
#else
  const struct {
    const char* what;
    std::string keys;
    std::string line;
    std::string drawn;
  } cases[] = {
      // (The compiler writes \u00E9 and \u20AC in UTF-8: two and three bytes.)
      {"plain letters", "ab\r", "ab", "ab"},
      {"Backspace after e acute", "a\u00E9\x7f\r", "a", "a\u00E9\x1b[2Da\x1b[K"},
      {"Left twice over e acute, then a letter", "\u00E9z\x1b[D\x1b[Dx\r", "x\u00E9z",
       // typed at the end; Left before the z; Left before the e acute; x
       "\u00E9z"
       "\x1b[2D\u00E9z\x1b[K\x1b[1D"
       "\x1b[1D\u00E9z\x1b[K\x1b[2D"
       "x\u00E9z\x1b[K\x1b[2D"},
      {"Delete under a euro sign", "\u20ACb\x1b[H\x1b[3~\r", "b",
       // typed at the end; Home; Delete
       "\u20ACb"
       "\x1b[2D\u20ACb\x1b[K\x1b[2D"
       "b\x1b[K\x1b[1D"},
  };
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    close(fds[1]);
    TextOutput echo;
    TerminalLineEditor editor(fds[0], echo);
    std::string line;
    EXPECT_TRUE(editor.ReadLine(line)) << c.what;
    close(fds[0]);
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(echo.Text(), c.drawn) << c.what;
  }
#endif
}

}  // namespace
}  // namespace rfretune
