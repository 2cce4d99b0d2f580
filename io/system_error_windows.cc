#include <windows.h>

#include "io/system_error.h"
#include "io/wide_text.h"

namespace rfretune {

int LastSystemError() { return static_cast<int>(GetLastError()); }

void SetLastSystemError(int error) { SetLastError(static_cast<DWORD>(error)); }

int IoFailureError() { return ERROR_IO_DEVICE; }

std::string SystemErrorText(int error) {
  wchar_t text[512];
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 512, nullptr);
  std::string reason = Utf8FromWide(std::wstring_view(text, length));
  // The system's messages end in a full stop and a line end; the program
  // goes on after them on the same line.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "System error " + std::to_string(error);
  return reason;
}

}  // namespace rfretune
