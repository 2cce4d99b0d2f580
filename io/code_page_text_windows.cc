/*
 * Converts text read in the console's or system's code page into UTF-8 on Windows. InputCodePage
 * picks the page, Utf8FromCodePage measures and then fills a wide string before re-encoding it,
 * and CodePageInput applies this to every line its wrapped source reads.
 */
#include <windows.h>

#include "io/code_page_text.h"
#include "io/utf8_text.h"
#include "io/wide_text.h"

namespace rfretune {

unsigned InputCodePage() {
  // 0 when the program has no console.
  const UINT console = GetConsoleCP();
  return console != 0 ? console : GetACP();
}

std::string Utf8FromCodePage(std::string_view text, unsigned code_page) {
  if (IsUtf8(text) || code_page == CP_UTF8) return std::string(text);
  const int size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // A length of 0 or less means MultiByteToWideChar rejected the bytes, so they come back
  // unchanged.
  if (length <= 0) return std::string(text);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return Utf8FromWide(wide);
}

bool CodePageInput::ReadLine(std::string& line) {
  if (!lines_->ReadLine(line)) return false;
  line = Utf8FromCodePage(line, code_page_);
  return true;
}

}  // namespace rfretune
