#include "io/line_editor.h"

namespace rfretune {
namespace {

bool Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The cursor moves, and Backspace and Delete remove, whole characters: a
// character typed as several UTF-8 bytes is never cut in two.
std::size_t CharacterBefore(const std::string& line, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && Continuation(line[at])) --at;
  return at;
}

std::size_t CharacterAfter(const std::string& line, std::size_t at) {
  if (at >= line.size()) return line.size();
  ++at;
  while (at < line.size() && Continuation(line[at])) ++at;
  return at;
}

}  // namespace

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
        const std::size_t blanks = 8 - cursor % 8;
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
