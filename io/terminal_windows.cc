// The standard streams and the console on Windows. The console is driven
// through the console API, which every Windows console from Windows 7 on
// and Wine's console understand: the screen is cleared and the cursor moved
// with console calls rather than escape sequences, text is written with
// WriteConsoleW (so the console's code page never matters and is never
// changed), and keys come from ReadConsoleInputW.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "io/code_page_text.h"
#include "io/console_keys.h"
#include "io/signals.h"
#include "io/system_error.h"
#include "io/terminal.h"
#include "io/wide_text.h"

namespace rfretune {
namespace {

static_assert(kVirtualKeyBack == VK_BACK && kVirtualKeyTab == VK_TAB &&
              kVirtualKeyReturn == VK_RETURN && kVirtualKeyAlt == VK_MENU &&
              kVirtualKeyEscape == VK_ESCAPE && kVirtualKeyEnd == VK_END &&
              kVirtualKeyHome == VK_HOME && kVirtualKeyLeft == VK_LEFT && kVirtualKeyUp == VK_UP &&
              kVirtualKeyRight == VK_RIGHT && kVirtualKeyDown == VK_DOWN &&
              kVirtualKeyDelete == VK_DELETE);

// The lock that holds the console's control events off while the data file
// is written: the handler takes it and never gives it back, so that once
// it has run no write begins.
CRITICAL_SECTION& EndingLock() {
  static CRITICAL_SECTION* lock = [] {
    static CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    return &section;
  }();
  return *lock;
}

// The console input mode found, and whether it has been changed. The
// control handler needs them, so they live here rather than in an object.
struct ConsoleState {
  HANDLE input = nullptr;
  DWORD saved_mode = 0;
};
ConsoleState console_state;

void PutBackSettings() {
  if (console_state.input != nullptr) SetConsoleMode(console_state.input, console_state.saved_mode);
}

// The files to remove when a control event ends the program. The handler
// runs on a thread of its own: the slots are changed and read only under
// the ending lock, which it takes.
struct RemovalSlot {
  bool armed = false;
  wchar_t name[RemoveOnEndingSignal::kMaxNameLength + 1] = {};
};
RemovalSlot removal_slots[RemoveOnEndingSignal::kMaxRegistered];

// Ctrl-C, Ctrl-Break, the window closing, the user logging off: wait for a
// write in progress to end, remove the registered files, put the console
// back, and end the program with the status Windows gives a program that
// Ctrl-C ended (Wine's own handler would end it with 0, as if it had done
// its work).
BOOL WINAPI OnControlEvent(DWORD) {
  EnterCriticalSection(&EndingLock());
  for (const RemovalSlot& slot : removal_slots) {
    if (slot.armed) DeleteFileW(slot.name);
  }
  PutBackSettings();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

HANDLE StandardHandle(int fd) {
  switch (fd) {
    case 0:
      return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return GetStdHandle(STD_ERROR_HANDLE);
    default:
      return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  }
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The length of the UTF-8 text that ends on a whole character, so that a
// character split across two writes is converted whole.
std::size_t WholeCharacters(std::string_view text) {
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (needed > back) end = text.size() - back;
    break;
  }
  return end;
}

bool WriteToConsole(HANDLE console, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD put = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(console, wide.data() + done, count, &put, nullptr) || put == 0) {
      return false;
    }
    done += put;
  }
  return true;
}

// The keys of a console, one ReadConsoleInputW at a time.
class ConsoleKeys : public KeySource {
 public:
  explicit ConsoleKeys(HANDLE input) : input_(input) {}
  KeyPress NextKey() override {
    while (pending_.empty()) {
      INPUT_RECORD records[16];
      DWORD count = 0;
      if (!ReadConsoleInputW(input_, records, 16, &count)) return {EditKey::kGone};
      std::vector<KeyPress> keys;
      for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        decoder_.Decode({key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                         static_cast<char16_t>(key.uChar.UnicodeChar)},
                        keys);
      }
      pending_.insert(pending_.end(), keys.begin(), keys.end());
    }
    const KeyPress next = pending_.front();
    pending_.pop_front();
    return next;
  }

 private:
  HANDLE input_;
  ConsoleKeyDecoder decoder_;
  std::deque<KeyPress> pending_;
};

// The console's screen buffer, for the line editor's drawing.
class ConsoleOutputBuffer : public ConsoleBuffer {
 public:
  explicit ConsoleOutputBuffer(HANDLE output) : output_(output) {}
  bool Cursor(Position& at, int& width) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
    at = {info.dwCursorPosition.X, info.dwCursorPosition.Y};
    width = info.dwSize.X;
    return true;
  }
  void MoveCursor(Position to) override {
    SetConsoleCursorPosition(output_,
                             COORD{static_cast<SHORT>(to.column), static_cast<SHORT>(to.row)});
  }
  void Write(std::string_view text) override { WriteToConsole(output_, text); }

 private:
  HANDLE output_;
};

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() { EnterCriticalSection(&EndingLock()); }

EndingSignalsHeld::~EndingSignalsHeld() { LeaveCriticalSection(&EndingLock()); }

// Ctrl-C and the other control events wait for a write to the data file
// to end, whether or not a person types at the console.
void InstallEndingSignalHandlers() {
  static const bool installed = SetConsoleCtrlHandler(OnControlEvent, TRUE);
  (void)installed;
}

RemoveOnEndingSignal::RemoveOnEndingSignal(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string_view::npos) {
    return;
  }
  EndingSignalsHeld held;
  for (int slot = 0; slot < kMaxRegistered; ++slot) {
    RemovalSlot& free = removal_slots[slot];
    if (free.armed) continue;
    // A name that is not UTF-8 is not registered, rather than turned into
    // the name of some other file.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                           static_cast<int>(name.size()), free.name,
                                           static_cast<int>(kMaxNameLength));
    if (length <= 0) return;
    free.name[length] = L'\0';
    free.armed = true;
    slot_ = slot;
    return;
  }
}

RemoveOnEndingSignal::~RemoveOnEndingSignal() {
  if (slot_ < 0) return;
  EndingSignalsHeld held;
  removal_slots[slot_].armed = false;
}

void FdOutput::Flush() {
  const HANDLE handle = StandardHandle(fd_);
  if (IsConsole(handle)) {
    // Only whole characters go to the console; a split one waits for the
    // rest of its bytes.
    const std::size_t whole = WholeCharacters(buffer_);
    if (error_ == 0 && !WriteToConsole(handle, std::string_view(buffer_).substr(0, whole))) {
      error_ = static_cast<int>(GetLastError());
    }
    buffer_.erase(0, error_ == 0 ? whole : buffer_.size());
    return;
  }
  std::size_t done = 0;
  while (done < buffer_.size() && error_ == 0) {
    DWORD put = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1 << 20));
    if (!WriteFile(handle, buffer_.data() + done, count, &put, nullptr)) {
      error_ = static_cast<int>(GetLastError());
    } else if (put == 0) {
      error_ = ERROR_WRITE_FAULT;
    } else {
      done += put;
    }
  }
  buffer_.clear();
}

bool FdOutput::IsTerminal() const { return IsConsole(StandardHandle(fd_)); }

void FdOutput::ClearScreen() {
  const HANDLE handle = StandardHandle(fd_);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!IsConsole(handle) || !GetConsoleScreenBufferInfo(handle, &info)) {
    OutputSink::ClearScreen();
    return;
  }
  Flush();
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(handle, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(handle, info.wAttributes, cells, COORD{0, 0}, &done);
  SetConsoleCursorPosition(handle, COORD{0, 0});
}

bool FdInput::Fill() {
  if (ended_) return false;
  buffer_.resize(64 * 1024);
  DWORD got = 0;
  // A pipe whose writer has gone reports ERROR_BROKEN_PIPE: the end of the
  // input, like any other failure to read.
  if (!ReadFile(StandardHandle(fd_), buffer_.data(), static_cast<DWORD>(buffer_.size()), &got,
                nullptr) ||
      got == 0) {
    ended_ = true;
    buffer_.clear();
    position_ = 0;
    return false;
  }
  buffer_.resize(got);
  position_ = 0;
  return true;
}

bool PrepareStandardStreams(std::string& failure, const char* null_device_name) {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  constexpr const char* kStreamNames[] = {"standard input", "standard output", "standard error"};
  for (int fd = 0; fd <= 2; ++fd) {
    const HANDLE handle = GetStdHandle(kinds[fd]);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      // Nothing here reads or writes through the C runtime, but should
      // anything do so, it must not rewrite line ends or stop at Ctrl-Z.
      if (_get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2) _setmode(fd, _O_BINARY);
      continue;
    }
    const std::string step =
        std::string(kStreamNames[fd]) + " has no handle, and " + null_device_name;
    const HANDLE null_device =
        CreateFileW(WideFromUtf8(null_device_name).c_str(), fd == 0 ? GENERIC_READ : GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device == INVALID_HANDLE_VALUE) {
      failure = step + " cannot be opened in its place: " + SystemErrorText(LastSystemError());
      return false;
    }
    if (!SetStdHandle(kinds[fd], null_device)) {
      failure =
          step + " cannot be made " + kStreamNames[fd] + ": " + SystemErrorText(LastSystemError());
      CloseHandle(null_device);
      return false;
    }
  }
  InstallEndingSignalHandlers();
  return true;
}

void WriteStartFailure(std::string_view message) {
  TextOutput lines;
  WriteErrorLine(lines, message);
  const std::string& text = lines.Text();
  for (const DWORD kind : {STD_ERROR_HANDLE, STD_OUTPUT_HANDLE}) {
    const HANDLE handle = GetStdHandle(kind);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    // A console is written in UTF-16, as everything else the program shows
    // on it, so that its code page does not matter.
    if (IsConsole(handle)) {
      if (WriteToConsole(handle, text)) return;
      continue;
    }
    DWORD put = 0;
    if (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) && put > 0) {
      return;
    }
  }
}

RawTerminal::RawTerminal(int fd) {
  const HANDLE input = StandardHandle(fd);
  DWORD mode;
  if (!IsConsole(input) || !GetConsoleMode(input, &mode)) return;
  // Keys arrive one by one without echo; processed input stays so that
  // Ctrl-C still interrupts. The output's mode is left as it was.
  const DWORD raw =
      (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                  ENABLE_MOUSE_INPUT | 0x0200 /* virtual terminal input */)) |
      ENABLE_PROCESSED_INPUT;
  EndingSignalsHeld held;
  console_state.input = input;
  console_state.saved_mode = mode;
  SetConsoleMode(input, raw);
}

RawTerminal::~RawTerminal() {
  if (console_state.input == nullptr) return;
  EndingSignalsHeld held;
  PutBackSettings();
  console_state.input = nullptr;
}

void RestoreTerminalNow() { PutBackSettings(); }

int TerminalWidth(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(StandardHandle(fd), &info) && info.dwSize.X > 0) {
    return info.dwSize.X;
  }
  return 80;
}

void WriteToStandardErrorNow(std::string_view text) {
  DWORD put = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &put,
            nullptr);
}

struct StandardConsole::Parts {
  bool typed_at_terminal = IsConsole(StandardHandle(0));
  bool output_is_terminal = IsConsole(StandardHandle(1));
  std::optional<RawTerminal> raw_terminal;
  FdOutput output{1};
  FdOutput errors{2};
  // Typed keys are echoed on the console they come from, also when the
  // dialogue itself is sent elsewhere.
  HANDLE screen_handle = INVALID_HANDLE_VALUE;
  bool screen_opened = false;
  std::optional<ConsoleKeys> keys;
  std::optional<ConsoleOutputBuffer> buffer;
  std::optional<ConsoleBufferScreen> screen;
  std::unique_ptr<InputSource> input;

  ~Parts() {
    input.reset();
    if (screen_opened) CloseHandle(screen_handle);
  }
};

StandardConsole::StandardConsole() : parts_(std::make_unique<Parts>()) {
  Parts& parts = *parts_;
  if (!parts.typed_at_terminal) {
    // Piped text may be in the console's code page rather than UTF-8; keys
    // typed at the console arrive in UTF-16, and so always as UTF-8.
    parts.input = std::make_unique<CodePageInput>(std::make_unique<FdInput>(0), InputCodePage());
    return;
  }
  parts.raw_terminal.emplace(0);
  if (parts.output_is_terminal) {
    parts.screen_handle = StandardHandle(1);
  } else {
    parts.screen_handle =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    parts.screen_opened = parts.screen_handle != INVALID_HANDLE_VALUE;
  }
  parts.keys.emplace(StandardHandle(0));
  parts.buffer.emplace(parts.screen_handle);
  parts.screen.emplace(*parts.buffer);
  parts.input = std::make_unique<LineEditor>(*parts.keys, *parts.screen);
}

StandardConsole::~StandardConsole() = default;

InputSource& StandardConsole::Input() { return *parts_->input; }
OutputSink& StandardConsole::Output() { return parts_->output; }
OutputSink& StandardConsole::Errors() { return parts_->errors; }

ConsoleOptions StandardConsole::Options() const {
  int width = TerminalWidth(1);
  if (!parts_->output_is_terminal && parts_->screen_opened) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(parts_->screen_handle, &info) && info.dwSize.X > 0) {
      width = info.dwSize.X;
    }
  }
  return ConsoleOptions{parts_->typed_at_terminal, parts_->output_is_terminal, width, 0};
}

}  // namespace rfretune
