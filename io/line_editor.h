// Line editing, written once for every keyboard: a key source turns what a
// terminal or a console delivers into editing keys, a line screen shows the
// line as it changes, and the editor in between keeps the line.
//
// Printable characters are inserted at the cursor; Backspace, Delete, Left,
// Right, Home and End; Esc erases the line; Tab inserts blanks up to the
// next multiple of 8; Enter ends the line; Ctrl-D (or, on Windows, Ctrl-Z)
// on an empty line ends the input.
#ifndef RFRETUNE_IO_LINE_EDITOR_H_
#define RFRETUNE_IO_LINE_EDITOR_H_

#include <cstddef>
#include <string>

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
  // bytes into the line as last shown, and leaves it at `cursor`.
  virtual void Redraw(const std::string& line, std::size_t old_cursor, std::size_t cursor) = 0;
  // Sounds the bell: the key could not be taken.
  virtual void Bell() = 0;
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
