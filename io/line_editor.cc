#include "io/line_editor.h"

#include <algorithm>

#include "io/cell_width.h"

namespace rfretune {
namespace {

// The cursor moves, and Backspace and Delete remove, what takes its place on
// the screen: a character with the characters of no width that follow it
// (combining accents, joiners, variation selectors), never one UTF-8 byte
// of a character, nor a mark apart from the letter it is drawn over.
bool StartsCell(const std::string& line, std::size_t at) {
  return at == 0 || CellWidth(DecodeUtf8(line, at).code_point) != 0;
}

std::size_t CharacterBefore(const std::string& line, std::size_t at) {
  std::size_t before = 0;
  for (std::size_t next = 0; next < at && next < line.size();
       next += DecodeUtf8(line, next).length) {
    if (StartsCell(line, next)) before = next;
  }
  return before;
}

std::size_t CharacterAfter(const std::string& line, std::size_t at) {
  if (at >= line.size()) return line.size();
  at += DecodeUtf8(line, at).length;
  while (at < line.size() && !StartsCell(line, at)) at += DecodeUtf8(line, at).length;
  return at;
}

int Cells(std::string_view text) { return static_cast<int>(CellsOf(text)); }

int Linear(ConsoleBuffer::Position at, int width) { return at.row * width + at.column; }

ConsoleBuffer::Position Place(int linear, int width) {
  if (linear < 0) linear = 0;
  return {linear % width, linear / width};
}

}  // namespace

void ConsoleBufferScreen::StartLine() {
  shown_.clear();
  pending_.clear();
}

void ConsoleBufferScreen::Echo(char byte) {
  shown_ += byte;
  pending_ += byte;
  if (DecodeUtf8(pending_, 0).cut_short) return;  // the rest of the character is to come
  buffer_.Write(pending_);
  pending_.clear();
}

void ConsoleBufferScreen::Redraw(const std::string& line, std::size_t old_cursor,
                                 std::size_t cursor) {
  ConsoleBuffer::Position at;
  int width = 0;
  if (!buffer_.Cursor(at, width) || width <= 0) return;
  const int start = Linear(at, width) - Cells(std::string_view(shown_).substr(0, old_cursor));
  buffer_.MoveCursor(Place(start, width));
  const int blanks = std::max(0, Cells(shown_) - Cells(line));
  buffer_.Write(line + std::string(static_cast<std::size_t>(blanks), ' '));
  // Writing may have scrolled the buffer: the line now ends where the
  // cursor is.
  if (buffer_.Cursor(at, width) && width > 0) {
    const int now_start = Linear(at, width) - Cells(line) - blanks;
    buffer_.MoveCursor(Place(now_start + Cells(std::string_view(line).substr(0, cursor)), width));
  }
  shown_ = line;
  pending_.clear();
}

void ConsoleBufferScreen::Bell() { buffer_.Write("\a"); }

bool LineEditor::ReadLine(std::string& line) {
  line.clear();
  std::size_t cursor = 0;
  screen_.StartLine();
  for (;;) {
    const KeyPress press = keys_.NextKey();
    const std::size_t before = cursor;
    switch (press.key) {
      case EditKey::kGone:
        return !line.empty();
      case EditKey::kEnter:
        return true;
      case EditKey::kEndOfInput:
        if (line.empty()) return false;
        continue;
      case EditKey::kIgnored:
        continue;
      case EditKey::kBackspace: {
        if (cursor == 0) continue;
        const std::size_t start = CharacterBefore(line, cursor);
        line.erase(start, cursor - start);
        cursor = start;
        break;
      }
      case EditKey::kTab: {
        // Tab stops are screen columns from the start of the line.
        const std::size_t blanks = 8 - CellsOf(std::string_view(line).substr(0, cursor)) % 8;
        if (line.size() + blanks > kMaxLineLength) continue;
        line.insert(cursor, blanks, ' ');
        cursor += blanks;
        break;
      }
      case EditKey::kLeft:
        cursor = CharacterBefore(line, cursor);
        break;
      case EditKey::kRight:
        cursor = CharacterAfter(line, cursor);
        break;
      case EditKey::kHome:
        cursor = 0;
        break;
      case EditKey::kEnd:
        cursor = line.size();
        break;
      case EditKey::kDelete:
        if (cursor < line.size()) {
          line.erase(cursor, CharacterAfter(line, cursor) - cursor);
        } else {
          screen_.Bell();
        }
        break;
      case EditKey::kErase:
        line.clear();
        cursor = 0;
        break;
      case EditKey::kUnknown:
        break;
      case EditKey::kCharacter:
        if (line.size() >= kMaxLineLength) {
          screen_.Bell();
          continue;
        }
        line.insert(cursor++, 1, press.byte);
        if (cursor == line.size()) {
          // Typing at the end of the line needs only the key itself on the
          // screen, which keeps a long paste from redrawing the line each time.
          screen_.Echo(press.byte);
          continue;
        }
        break;
    }
    screen_.Redraw(line, before, cursor);
  }
}

}  // namespace rfretune
