#include "io/console_keys.h"

namespace rfretune {
namespace {

// A key that names an editing action whatever character it carries.
bool ActionKey(std::uint16_t virtual_key, EditKey& key) {
  switch (virtual_key) {
    case kVirtualKeyLeft:
      key = EditKey::kLeft;
      return true;
    case kVirtualKeyRight:
      key = EditKey::kRight;
      return true;
    case kVirtualKeyHome:
      key = EditKey::kHome;
      return true;
    case kVirtualKeyEnd:
      key = EditKey::kEnd;
      return true;
    case kVirtualKeyDelete:
      key = EditKey::kDelete;
      return true;
    case kVirtualKeyUp:
    case kVirtualKeyDown:
      key = EditKey::kUnknown;
      return true;
    case kVirtualKeyBack:
      key = EditKey::kBackspace;
      return true;
    case kVirtualKeyTab:
      key = EditKey::kTab;
      return true;
    case kVirtualKeyReturn:
      key = EditKey::kEnter;
      return true;
    case kVirtualKeyEscape:
      key = EditKey::kErase;
      return true;
    default:
      return false;
  }
}

// A control character typed with Ctrl means what the same byte means on a
// terminal (Ctrl-H is Backspace, Ctrl-M is Enter); Ctrl-Z, the console's
// own end-of-input key, ends the input as Ctrl-D does.
EditKey ControlKey(char16_t character) {
  switch (character) {
    case u'\r':
    case u'\n':
      return EditKey::kEnter;
    case 0x04:
    case 0x1A:
      return EditKey::kEndOfInput;
    case 0x08:
    case 0x7F:
      return EditKey::kBackspace;
    case u'\t':
      return EditKey::kTab;
    case 0x1B:
      return EditKey::kErase;
    default:
      return EditKey::kIgnored;
  }
}

void AppendUtf8(char32_t code_point, std::vector<KeyPress>& keys) {
  auto put = [&](std::uint32_t byte) {
    keys.push_back({EditKey::kCharacter, static_cast<char>(byte)});
  };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | code_point >> 6);
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | code_point >> 12);
    put(0x80 | (code_point >> 6 & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | code_point >> 18);
    put(0x80 | (code_point >> 12 & 0x3F));
    put(0x80 | (code_point >> 6 & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

bool HighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool LowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void ConsoleKeyDecoder::Decode(const ConsoleKeyEvent& event, std::vector<KeyPress>& keys) {
  // A character made with Alt and the number pad arrives when Alt is let go.
  const bool alt_code =
      !event.key_down && event.virtual_key == kVirtualKeyAlt && event.character != 0;
  if (!event.key_down && !alt_code) return;
  const int times = alt_code || event.repeat_count == 0 ? 1 : event.repeat_count;
  for (int time = 0; time < times; ++time) {
    EditKey action;
    if (!alt_code && ActionKey(event.virtual_key, action)) {
      high_surrogate_ = 0;
      keys.push_back({action, 0});
      continue;
    }
    const char16_t unit = event.character;
    if (unit == 0) continue;  // Shift, Ctrl, a function key: types nothing
    if (HighSurrogate(unit)) {
      high_surrogate_ = unit;
      continue;
    }
    if (LowSurrogate(unit)) {
      // Half of a character is no character: a lone half is dropped.
      if (high_surrogate_ != 0) {
        AppendUtf8(0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                       (static_cast<char32_t>(unit) - 0xDC00),
                   keys);
      }
      high_surrogate_ = 0;
      continue;
    }
    high_surrogate_ = 0;
    if (unit < 0x20 || unit == 0x7F) {
      keys.push_back({ControlKey(unit), 0});
    } else {
      AppendUtf8(unit, keys);
    }
  }
}

}  // namespace rfretune
