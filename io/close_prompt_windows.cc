// The wait before a console window of the program's own closes.
#include <windows.h>

#include <atomic>
#include <string_view>

#include "io/close_prompt.h"

namespace rfretune {
namespace {

// The run's exit status, for the window closed during the wait. The
// control handler runs on a thread of its own.
std::atomic<DWORD> closing_status{0};

// Registered after the program's own handler, so called before it: the run
// is over and nothing is being written, so the program ends at once, with
// the run's status rather than the status of an interrupted run.
BOOL WINAPI EndWithTheRunsStatus(DWORD) { ExitProcess(closing_status.load()); }

bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

int ProcessesOnConsole() {
  DWORD processes[2];
  return static_cast<int>(GetConsoleProcessList(processes, 2));
}

}  // namespace

void WaitForKeyIfTheWindowWouldClose(int status) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool input_is_console =
      input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
  if (!WaitsForKeyBeforeClosing(ProcessesOnConsole(), input_is_console)) return;

  closing_status = static_cast<DWORD>(status);
  SetConsoleCtrlHandler(EndWithTheRunsStatus, TRUE);
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen != INVALID_HANDLE_VALUE) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const bool line_started =
        GetConsoleScreenBufferInfo(screen, &info) && info.dwCursorPosition.X != 0;
    // Made without allocating: the run may have ended for want of memory.
    wchar_t prompt[sizeof kClosePrompt + 2] = L"\r\n";
    DWORD length = 2;
    for (const char c : std::string_view(kClosePrompt)) prompt[length++] = static_cast<wchar_t>(c);
    const DWORD skipped = line_started ? 0 : 2;
    DWORD put = 0;
    WriteConsoleW(screen, prompt + skipped, length - skipped, &put, nullptr);
    CloseHandle(screen);
  }
  // Keys come one by one without echo, Ctrl-C as a key like any other. A
  // key pressed before the prompt showed (the release of the Enter that
  // answered the last question among them) does not count.
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                   ENABLE_PROCESSED_INPUT));
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count)) break;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !IsModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  SetConsoleMode(input, mode);
}

}  // namespace rfretune
