// Line editing, written once for every keyboard: a key source turns what a
// terminal or a console delivers into editing keys, a line screen shows the
// line as it changes, and the editor in between keeps the line.
//
// Printable characters are inserted at the cursor; Backspace, Delete, Left,
// Right, Home and End; Esc erases the line; Tab inserts blanks up to the
// next multiple of 8 columns; Enter ends the line; Ctrl-D (or, on Windows,
// Ctrl-Z) on an empty line ends the input.
//
// Columns are the screen's cells (io/cell_width.h): a Chinese, Japanese or
// Korean character takes two, a combining accent none. Left, Right,
// Backspace and Delete take a character together with the characters of
// no width that follow it, so that every key moves the cursor on the
// screen.
#ifndef RFRETUNE_IO_LINE_EDITOR_H_
#define RFRETUNE_IO_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "io/console.h"

namespace rfretune {

enum class EditKey {
  kCharacter,   // one byte of a typed character, in UTF-8
  kEnter,       // ends the line
  kEndOfInput,  // ends the input, on an empty line; nothing otherwise
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kTab,
  kErase,    // Esc: the line is erased
  kUnknown,  // a key the editor does not use: the line is shown again
  kIgnored,  // a control character that means nothing here
  kGone,     // the keyboard is gone: the input ends
};

struct KeyPress {
  EditKey key = EditKey::kIgnored;
  char byte = 0;  // for kCharacter

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Where keys come from.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key.
  virtual KeyPress NextKey() = 0;
};

// Where the line being edited is shown.
class LineScreen {
 public:
  virtual ~LineScreen() = default;
  // A new line starts where the cursor now stands.
  virtual void StartLine() {}
  // Shows one byte typed at the end of the line.
  virtual void Echo(char byte) = 0;
  // Shows the whole line again, the cursor having stood at `old_cursor`
  // bytes into the line as last shown, and leaves it at `cursor`. A screen
  // moves its cursor by the cells of the text it passes (CellsOf).
  virtual void Redraw(const std::string& line, std::size_t old_cursor, std::size_t cursor) = 0;
  // Sounds the bell: the key could not be taken.
  virtual void Bell() = 0;
};

// A console screen buffer as the Windows console API shows it: rows of
// cells `width` wide, a cursor set by column and row, and text written at
// the cursor that moves it on by the cells the text takes, onto the next
// row at the right edge (the buffer scrolling up at its bottom). Kept apart
// from the console itself so that the drawing can be tried on every system.
class ConsoleBuffer {
 public:
  struct Position {
    int column = 0;
    int row = 0;
  };
  virtual ~ConsoleBuffer() = default;
  // Where the cursor stands and how wide the buffer is; false when the
  // console cannot say.
  virtual bool Cursor(Position& at, int& width) = 0;
  virtual void MoveCursor(Position to) = 0;
  // Writes whole UTF-8 characters at the cursor; "\a" sounds the bell.
  virtual void Write(std::string_view text) = 0;
};

// The line drawn on a console buffer: the cursor is set where the line
// starts, the line written over what was shown, and the cursor set where
// the editor has it. Positions count cells from the start of the buffer,
// row by row, so that a line that wraps or scrolls the buffer is followed.
// (A wide character that meets the right edge with one cell left is put on
// the next row by the console, the cell left empty; that cell is not
// counted, so the cursor of such a line stands one cell off.)
class ConsoleBufferScreen : public LineScreen {
 public:
  explicit ConsoleBufferScreen(ConsoleBuffer& buffer) : buffer_(buffer) {}
  void StartLine() override;
  void Echo(char byte) override;
  void Redraw(const std::string& line, std::size_t old_cursor, std::size_t cursor) override;
  void Bell() override;

 private:
  ConsoleBuffer& buffer_;
  std::string shown_;    // the line as it stands on the screen
  std::string pending_;  // echoed bytes of a character not yet whole
};

class LineEditor : public InputSource {
 public:
  static constexpr std::size_t kMaxLineLength = 8192;
  LineEditor(KeySource& keys, LineScreen& screen) : keys_(keys), screen_(screen) {}
  bool ReadLine(std::string& line) override;

 private:
  KeySource& keys_;
  LineScreen& screen_;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_LINE_EDITOR_H_
