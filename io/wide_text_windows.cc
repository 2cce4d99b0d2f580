/*
 * Converts text between UTF-8 and the UTF-16 of the Windows API with MultiByteToWideChar and
 * WideCharToMultiByte. Each conversion calls twice: first with no buffer to learn the length, then
 * into a string of exactly that length.
 */
#include <windows.h>

#include "io/wide_text.h"

namespace rfretune {

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // This first call, with no buffer and a size of 0, returns the number of UTF-16 units needed.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

bool WideFromStrictUtf8(std::string_view text, std::wstring& wide) {
  wide.clear();
  // Empty text is valid UTF-8, so the 0 checked below stands only for bad bytes.
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // With MB_ERR_INVALID_CHARS, any byte that is not UTF-8 makes the count 0; `wide` stays empty,
  // cleared above.
  if (length == 0) return false;
  wide.assign(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return true;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  // Each argv[i] is read as a wstring_view up to its terminating null.
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromWide(argv[i]));
  return arguments;
}

}  // namespace rfretune
