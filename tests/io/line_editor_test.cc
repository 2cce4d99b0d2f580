// The line editor as a terminal and a console drive it: keys in, the line
// and what draws it out. A character typed as several UTF-8 bytes is
// edited, and drawn, as one; the cursor moves by the cells the screen gives
// a character (two for a Chinese, Japanese or Korean one, none for a
// combining accent).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>

#include "io/terminal.h"
#endif
#include "io/cell_width.h"
#include "io/console.h"
#include "io/line_editor.h"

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
      // A wide ideograph takes two cells, e and its combining acute one.
      {"Home, Right, Right, Left, Backspace and End over a wide ideograph and an accent",
       "\u65E0e\u0301x\x1b[H\x1b[C\x1b[C\x1b[D\x7f\x1b[F\r", "e\u0301x",
       // typed at the end; Home
       "\u65E0e\u0301x"
       "\x1b[4D\u65E0e\u0301x\x1b[K\x1b[4D"
       // Right over the ideograph; Right over the e and its accent
       "\u65E0e\u0301x\x1b[K\x1b[2D"
       "\x1b[2D\u65E0e\u0301x\x1b[K\x1b[1D"
       // Left before the e; Backspace takes the ideograph; End
       "\x1b[3D\u65E0e\u0301x\x1b[K\x1b[2D"
       "\x1b[2De\u0301x\x1b[K\x1b[2D"
       "e\u0301x\x1b[K"},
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

// A console's screen buffer as the Windows console keeps it: a wide
// character fills its cell and the next, a character of no width is drawn
// in the cell before the cursor, the cursor goes to the next row when the
// row is full, and the buffer scrolls up at its bottom. The prompt stands
// on the bottom row, as in a console window that has filled.
class CellConsole : public ConsoleBuffer {
 public:
  CellConsole(int width, int height)
      : width_(width),
        height_(height),
        cells_(static_cast<std::size_t>(width * height), " "),
        cursor_{0, height - 1} {}

  bool Cursor(Position& at, int& width) override {
    at = cursor_;
    width = width_;
    return true;
  }
  void MoveCursor(Position to) override { cursor_ = to; }
  void Write(std::string_view text) override {
    for (std::size_t at = 0; at < text.size();) {
      const Utf8Character character = DecodeUtf8(text, at);
      const std::string drawn(text.substr(at, character.length));
      at += character.length;
      if (character.code_point == U'\a') continue;
      const int cells = CellWidth(character.code_point);
      const int here = cursor_.row * width_ + cursor_.column;
      if (cells == 0) {
        int before = here - 1;
        if (before >= 0 && Cell(before).empty()) --before;  // the second half of a wide one
        if (before >= 0) Cell(before) += drawn;
        continue;
      }
      if (cells == 2 && cursor_.column == width_ - 1) {
        ADD_FAILURE() << "a wide character at the right edge: no case here puts one there";
      }
      // A wide character written over in part is gone as a whole.
      if (Cell(here).empty()) Cell(here - 1).assign(1, ' ');
      const int after = here + cells;
      if (after < width_ * height_ && Cell(after).empty()) Cell(after).assign(1, ' ');
      Cell(here) = drawn;
      if (cells == 2) Cell(here + 1).clear();
      cursor_.column += cells;
      if (cursor_.column >= width_) {
        cursor_.column = 0;
        if (++cursor_.row == height_) {
          cells_.erase(cells_.begin(), cells_.begin() + width_);
          cells_.insert(cells_.end(), static_cast<std::size_t>(width_), " ");
          --cursor_.row;
        }
      }
    }
  }

  // Every row, without the blanks at its end, then "|" and the cursor's
  // column and row: "Name: ab|@8,0".
  std::string Picture() const {
    std::string picture;
    for (int row = 0; row < height_; ++row) {
      std::string text;
      for (int column = 0; column < width_; ++column) text += cells_[row * width_ + column];
      text.erase(text.find_last_not_of(' ') + 1);
      picture += text + "|";
    }
    return picture + "@" + std::to_string(cursor_.column) + "," + std::to_string(cursor_.row);
  }

 private:
  std::string& Cell(int index) { return cells_[static_cast<std::size_t>(index)]; }

  int width_;
  int height_;
  std::vector<std::string> cells_;
  Position cursor_;
};

// Keys in steps: the console's picture is taken after each step, then
// Enter ends the line.
class SteppedKeys : public KeySource {
 public:
  SteppedKeys(const CellConsole& console, const std::vector<std::vector<KeyPress>>& steps)
      : console_(console), steps_(steps) {}
  KeyPress NextKey() override {
    while (step_ < steps_.size() && key_ == steps_[step_].size()) {
      pictures_.push_back(console_.Picture());
      ++step_;
      key_ = 0;
    }
    if (step_ == steps_.size()) return {EditKey::kEnter};
    return steps_[step_][key_++];
  }
  const std::vector<std::string>& Pictures() const { return pictures_; }

 private:
  const CellConsole& console_;
  std::vector<std::vector<KeyPress>> steps_;
  std::size_t step_ = 0;
  std::size_t key_ = 0;
  std::vector<std::string> pictures_;
};

std::vector<KeyPress> Typed(std::string_view text) {
  std::vector<KeyPress> keys;
  for (const char byte : text) keys.push_back({EditKey::kCharacter, byte});
  return keys;
}

TEST(ConsoleLineEditorTest, PutsTheCursorOnTheCellsTheConsoleGivesEachCharacter) {
  const std::vector<KeyPress> home{{EditKey::kHome}};
  const std::vector<KeyPress> end{{EditKey::kEnd}};
  const std::vector<KeyPress> left{{EditKey::kLeft}};
  const std::vector<KeyPress> right{{EditKey::kRight}};
  const std::vector<KeyPress> backspace{{EditKey::kBackspace}};
  const std::vector<KeyPress> del{{EditKey::kDelete}};
  const struct {
    const char* what;
    int width;
    int height;
    std::vector<std::vector<KeyPress>> steps;
    std::vector<std::string> pictures;  // after each step
    std::string line;
  } cases[] = {
      {"a wide ideograph and e with a combining acute, on one row",
       30,
       1,
       {Typed("\u65E0e\u0301x"), home, right, right, left, backspace, end, Typed("\u4E2D"), left,
        del},
       {"Name: \u65E0e\u0301x|@10,0", "Name: \u65E0e\u0301x|@6,0", "Name: \u65E0e\u0301x|@8,0",
        "Name: \u65E0e\u0301x|@9,0", "Name: \u65E0e\u0301x|@8,0", "Name: e\u0301x|@6,0",
        "Name: e\u0301x|@8,0", "Name: e\u0301x\u4E2D|@10,0", "Name: e\u0301x\u4E2D|@8,0",
        "Name: e\u0301x|@8,0"},
       "e\u0301x"},
      {"a name that wraps onto a new row of a full console",
       10,
       2,
       {Typed("\u65E0\u7EBFe\u0301.910"), home, right, right, right, left, backspace, end},
       {"Name: \u65E0\u7EBF|e\u0301.910|@5,1", "Name: \u65E0\u7EBF|e\u0301.910|@6,0",
        "Name: \u65E0\u7EBF|e\u0301.910|@8,0", "Name: \u65E0\u7EBF|e\u0301.910|@0,1",
        "Name: \u65E0\u7EBF|e\u0301.910|@1,1", "Name: \u65E0\u7EBF|e\u0301.910|@0,1",
        "Name: \u65E0e\u0301.|910|@8,0", "Name: \u65E0e\u0301.|910|@3,1"},
       "\u65E0e\u0301.910"},
  };
  for (const auto& c : cases) {
    CellConsole console(c.width, c.height);
    console.Write("Name: ");
    ConsoleBufferScreen screen(console);
    SteppedKeys keys(console, c.steps);
    LineEditor editor(keys, screen);
    std::string line;
    EXPECT_TRUE(editor.ReadLine(line)) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(keys.Pictures(), c.pictures) << c.what;
  }
}

}  // namespace
}  // namespace rfretune
