// The keys of a Windows console, as ReadConsoleInputW delivers them, through
// the decoding into editing keys and the line editor the Linux terminal
// shares: made-up key events in, editing keys and the finished line out.
#include "io/console_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "io/line_editor.h"

namespace rfretune {

// For failure messages: the key's number, and a typed byte in hex.
void PrintTo(const KeyPress& key, std::ostream* out) {
  *out << "key " << static_cast<int>(key.key);
  if (key.key == EditKey::kCharacter) {
    *out << " byte 0x" << std::hex << (static_cast<unsigned>(key.byte) & 0xFF) << std::dec;
  }
}

namespace {

// A key pressed that types a character (and repeated, when held down).
ConsoleKeyEvent Typed(char16_t character, std::uint16_t repeat = 1) {
  // The virtual key of a letter is its capital; for the tests only the
  // character counts, so that of 'A' stands for every typing key.
  return {true, repeat, 0x41, character};
}
ConsoleKeyEvent Pressed(std::uint16_t virtual_key, char16_t character = 0) {
  return {true, 1, virtual_key, character};
}
ConsoleKeyEvent Released(std::uint16_t virtual_key, char16_t character = 0) {
  return {false, 1, virtual_key, character};
}

KeyPress Byte(char byte) { return {EditKey::kCharacter, byte}; }
KeyPress Key(EditKey key) { return {key, 0}; }

std::vector<KeyPress> Decode(const std::vector<ConsoleKeyEvent>& events) {
  ConsoleKeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (const ConsoleKeyEvent& event : events) decoder.Decode(event, keys);
  return keys;
}

TEST(ConsoleKeysTest, EachKeyEventMeansItsEditingKeys) {
  const struct {
    const char* what;
    std::vector<ConsoleKeyEvent> events;
    std::vector<KeyPress> keys;
  } cases[] = {
      {"a letter", {Typed(u'r')}, {Byte('r')}},
      {"a letter released", {Released(0x52, u'r')}, {}},
      {"a letter held down", {Typed(u'x', 3)}, {Byte('x'), Byte('x'), Byte('x')}},
      {"a repeat count of 0", {Typed(u'x', 0)}, {Byte('x')}},
      {"Shift alone", {Pressed(0x10)}, {}},
      {"F1", {Pressed(0x70)}, {}},
      {"Enter", {Pressed(kVirtualKeyReturn, u'\r')}, {Key(EditKey::kEnter)}},
      {"Backspace", {Pressed(kVirtualKeyBack, 0x08)}, {Key(EditKey::kBackspace)}},
      {"Tab", {Pressed(kVirtualKeyTab, u'\t')}, {Key(EditKey::kTab)}},
      {"Esc", {Pressed(kVirtualKeyEscape, 0x1B)}, {Key(EditKey::kErase)}},
      {"Left", {Pressed(kVirtualKeyLeft)}, {Key(EditKey::kLeft)}},
      {"Right", {Pressed(kVirtualKeyRight)}, {Key(EditKey::kRight)}},
      {"Home", {Pressed(kVirtualKeyHome)}, {Key(EditKey::kHome)}},
      {"End", {Pressed(kVirtualKeyEnd)}, {Key(EditKey::kEnd)}},
      {"Delete", {Pressed(kVirtualKeyDelete)}, {Key(EditKey::kDelete)}},
      {"Up and Down",
       {Pressed(kVirtualKeyUp), Pressed(kVirtualKeyDown)},
       {Key(EditKey::kUnknown), Key(EditKey::kUnknown)}},
      {"Left held down",
       {{true, 2, kVirtualKeyLeft, 0}},
       {Key(EditKey::kLeft), Key(EditKey::kLeft)}},
      // The number pad's keys with Num Lock off are the editing keys
      // themselves; with it on they type digits.
      {"number pad 4 with Num Lock", {{true, 1, 0x64, u'4'}}, {Byte('4')}},
      {"Ctrl-D", {Typed(0x04)}, {Key(EditKey::kEndOfInput)}},
      {"Ctrl-Z, the console's end of input", {Typed(0x1A)}, {Key(EditKey::kEndOfInput)}},
      {"Ctrl-H", {Typed(0x08)}, {Key(EditKey::kBackspace)}},
      {"Ctrl-Backspace", {Typed(0x7F)}, {Key(EditKey::kBackspace)}},
      {"Ctrl-M and Ctrl-J",
       {Typed(u'\r'), Typed(u'\n')},
       {Key(EditKey::kEnter), Key(EditKey::kEnter)}},
      {"Ctrl-[", {Typed(0x1B)}, {Key(EditKey::kErase)}},
      {"Ctrl-A, Ctrl-G",
       {Typed(0x01), Typed(0x07)},
       {Key(EditKey::kIgnored), Key(EditKey::kIgnored)}},
      {"e acute", {Typed(u'\u00E9')}, {Byte('\xC3'), Byte('\xA9')}},
      {"a fullwidth digit", {Typed(u'\uFF19')}, {Byte('\xEF'), Byte('\xBC'), Byte('\x99')}},
      {"a character beyond U+FFFF, in two halves",
       {Typed(0xD83D), Typed(0xDCFB)},
       {Byte('\xF0'), Byte('\x9F'), Byte('\x93'), Byte('\xBB')}},
      {"a second half alone", {Typed(0xDCFB), Typed(u'a')}, {Byte('a')}},
      {"a first half followed by a letter", {Typed(0xD83D), Typed(u'a')}, {Byte('a')}},
      {"a first half followed by Left",
       {Typed(0xD83D), Pressed(kVirtualKeyLeft), Typed(0xDCFB)},
       {Key(EditKey::kLeft)}},
      // Alt held while a code is typed on the number pad: the character
      // comes with Alt's release, and the digits type nothing.
      {"Alt and 0233 on the number pad",
       {Pressed(kVirtualKeyAlt), Pressed(0x60), Pressed(0x62), Pressed(0x63), Pressed(0x63),
        Released(kVirtualKeyAlt, u'\u00E9')},
       {Byte('\xC3'), Byte('\xA9')}},
      {"Alt released alone", {Pressed(kVirtualKeyAlt), Released(kVirtualKeyAlt)}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.events), c.keys) << c.what;
  }
}

// Keys from made-up console events, then the keyboard gone.
class EventKeys : public KeySource {
 public:
  explicit EventKeys(const std::vector<ConsoleKeyEvent>& events) {
    std::vector<KeyPress> keys;
    for (const ConsoleKeyEvent& event : events) decoder_.Decode(event, keys);
    keys_.assign(keys.begin(), keys.end());
  }
  KeyPress NextKey() override {
    if (keys_.empty()) return Key(EditKey::kGone);
    const KeyPress next = keys_.front();
    keys_.pop_front();
    return next;
  }

 private:
  ConsoleKeyDecoder decoder_;
  std::deque<KeyPress> keys_;
};

// The screen as a record of what the editor asked of it.
class RecordedScreen : public LineScreen {
 public:
  void StartLine() override { shown_.clear(); }
  void Echo(char byte) override { shown_ += byte; }
  void Redraw(const std::string& line, std::size_t, std::size_t) override { shown_ = line; }
  void Bell() override { ++bells_; }
  const std::string& Shown() const { return shown_; }
  int Bells() const { return bells_; }

 private:
  std::string shown_;
  int bells_ = 0;
};

std::vector<ConsoleKeyEvent> Text(const std::u16string& text) {
  std::vector<ConsoleKeyEvent> events;
  for (const char16_t c : text) events.push_back(Typed(c));
  return events;
}

std::vector<ConsoleKeyEvent> operator+(std::vector<ConsoleKeyEvent> a,
                                       const std::vector<ConsoleKeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ConsoleKeysTest, KeysShapeTheLineAsOnATerminal) {
  const ConsoleKeyEvent enter = Pressed(kVirtualKeyReturn, u'\r');
  const ConsoleKeyEvent left = Pressed(kVirtualKeyLeft);
  const ConsoleKeyEvent right = Pressed(kVirtualKeyRight);
  const ConsoleKeyEvent home = Pressed(kVirtualKeyHome);
  const ConsoleKeyEvent end = Pressed(kVirtualKeyEnd);
  const ConsoleKeyEvent del = Pressed(kVirtualKeyDelete);
  const ConsoleKeyEvent backspace = Pressed(kVirtualKeyBack, 0x08);
  const ConsoleKeyEvent esc = Pressed(kVirtualKeyEscape, 0x1B);
  const ConsoleKeyEvent tab = Pressed(kVirtualKeyTab, u'\t');
  const struct {
    const char* what;
    std::vector<ConsoleKeyEvent> events;
    bool read;  // a line was read, rather than the input ended
    std::string line;
    int bells;
  } cases[] = {
      {"a name and Enter", Text(u"radio.910") + std::vector{enter}, true, "radio.910", 0},
      // The same keys as the pseudo-terminal test of the Linux editor.
      {"every editing key",
       Text(u"junk") + std::vector{esc} + Text(u"adio.tx") + std::vector{home} + Text(u"r") +
           std::vector{end} + Text(u"tq") + std::vector{backspace, left, left, del} + Text(u"x") +
           std::vector{right, right, del, enter},
       true, "radio.txt", 1},
      {"Tab to the next multiple of eight", Text(u"ab") + std::vector{tab} + Text(u"c\r"), true,
       "ab      c", 0},
      // Tab stops are columns on the screen, not bytes of the line.
      {"Tab after e acute", Text(u"\u00E9") + std::vector{tab} + Text(u"c\r"), true,
       "\u00E9       c", 0},
      {"Tab after a wide ideograph", Text(u"\u4E2D") + std::vector{tab} + Text(u"c\r"), true,
       "\u4E2D      c", 0},
      {"Backspace at the start", std::vector{backspace} + Text(u"a\r"), true, "a", 0},
      {"Ctrl-Z on an empty line ends the input", Text(u"\x1A"), false, "", 0},
      {"Ctrl-D on an empty line ends the input", Text(u"\x04"), false, "", 0},
      {"Ctrl-Z inside a line does nothing",
       Text(u"ab\x1A"
            u"c\r"),
       true, "abc", 0},
      {"other control keys do nothing",
       Text(u"a\x01\x07"
            u"b\r"),
       true, "ab", 0},
      {"non-ASCII names in UTF-8", Text(u"r\u00E9seau.910\r"), true, "r\xC3\xA9seau.910", 0},
      // A character of several UTF-8 bytes is edited as one.
      {"Backspace after e acute", Text(u"a\u00E9") + std::vector{backspace, enter}, true, "a", 0},
      {"Left over e acute, then a letter",
       Text(u"\u00E9a") + std::vector{left, left} + Text(u"x\r"), true,
       "x\xC3\xA9"
       "a",
       0},
      {"Delete under a euro sign", Text(u"\u20ACb") + std::vector{home, del, enter}, true, "b", 0},
      // A combining accent goes with the letter it is drawn over.
      {"Backspace after e and a combining acute", Text(u"ae\u0301") + std::vector{backspace, enter},
       true, "a", 0},
      {"Delete under e and a combining acute", Text(u"e\u0301z") + std::vector{home, del, enter},
       true, "z", 0},
      {"Left over e and a combining acute, then a letter",
       Text(u"e\u0301") + std::vector{left} + Text(u"x\r"), true, "xe\u0301", 0},
      {"Right over a wide ideograph and a variation selector, then a letter",
       Text(u"\u845B\U000E0100z") + std::vector{home, right} + Text(u"x\r"), true,
       "\u845B\U000E0100xz", 0},
      {"Right over a character beyond U+FFFF, then Backspace",
       std::vector{Typed(0xD83D), Typed(0xDCFB)} + Text(u"z") +
           std::vector{home, right, backspace, enter},
       true, "z", 0},
      {"the keyboard gone in mid-line keeps the line", Text(u"radio"), true, "radio", 0},
      {"the keyboard gone on an empty line ends the input", {}, false, "", 0},
      {"Enter held down ends one line", {{true, 3, kVirtualKeyReturn, u'\r'}}, true, "", 0},
  };
  for (const auto& c : cases) {
    EventKeys keys(c.events);
    RecordedScreen screen;
    LineEditor editor(keys, screen);
    std::string line;
    EXPECT_EQ(editor.ReadLine(line), c.read) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(screen.Shown(), c.line) << c.what;
    EXPECT_EQ(screen.Bells(), c.bells) << c.what;
  }
}

TEST(ConsoleKeysTest, AFullLineTakesNoMoreKeys) {
  EventKeys keys({Typed(u'x', 60000), Pressed(kVirtualKeyReturn, u'\r')});
  RecordedScreen screen;
  LineEditor editor(keys, screen);
  std::string line;
  ASSERT_TRUE(editor.ReadLine(line));
  EXPECT_EQ(line, std::string(LineEditor::kMaxLineLength, 'x'));
  EXPECT_EQ(screen.Bells(), 60000 - static_cast<int>(LineEditor::kMaxLineLength));
}

}  // namespace
}  // namespace rfretune
