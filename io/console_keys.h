// The keys of a Windows console, as ReadConsoleInputW delivers them, turned
// into the line editor's keys. Kept apart from the console itself so that
// the decoding can be tried on every system with events made up by a test.
#ifndef RFRETUNE_IO_CONSOLE_KEYS_H_
#define RFRETUNE_IO_CONSOLE_KEYS_H_

#include <cstdint>
#include <vector>

#include "io/line_editor.h"

namespace rfretune {

// The virtual-key codes the editor uses, as Windows numbers them.
inline constexpr std::uint16_t kVirtualKeyBack = 0x08;
inline constexpr std::uint16_t kVirtualKeyTab = 0x09;
inline constexpr std::uint16_t kVirtualKeyReturn = 0x0D;
inline constexpr std::uint16_t kVirtualKeyAlt = 0x12;  // VK_MENU
inline constexpr std::uint16_t kVirtualKeyEscape = 0x1B;
inline constexpr std::uint16_t kVirtualKeyEnd = 0x23;
inline constexpr std::uint16_t kVirtualKeyHome = 0x24;
inline constexpr std::uint16_t kVirtualKeyLeft = 0x25;
inline constexpr std::uint16_t kVirtualKeyUp = 0x26;
inline constexpr std::uint16_t kVirtualKeyRight = 0x27;
inline constexpr std::uint16_t kVirtualKeyDown = 0x28;
inline constexpr std::uint16_t kVirtualKeyDelete = 0x2E;

// The fields of a KEY_EVENT_RECORD that decide what a key means.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;  // the UTF-16 unit the key typed, or 0
};

class ConsoleKeyDecoder {
 public:
  // Appends the editing keys the event stands for: none for a key that
  // types nothing (Shift, a released key), one per repeat otherwise, and a
  // typed character as its UTF-8 bytes. Ctrl-C never arrives here: the
  // console turns it into a signal.
  void Decode(const ConsoleKeyEvent& event, std::vector<KeyPress>& keys);

 private:
  // The first half of a character beyond U+FFFF, waiting for its second.
  char16_t high_surrogate_ = 0;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_CONSOLE_KEYS_H_
