// UTF-8, the program's text, to and from UTF-16, the text of the Windows
// API. Windows only.
#ifndef RFRETUNE_IO_WIDE_TEXT_H_
#define RFRETUNE_IO_WIDE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace rfretune {

// A byte that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
// False, and `wide` empty, for text that is not UTF-8: a name with a
// replacement character in it would name some other file.
bool WideFromStrictUtf8(std::string_view text, std::wstring& wide);
// Half of a surrogate pair alone becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// wmain's arguments, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

}  // namespace rfretune

#endif  // RFRETUNE_IO_WIDE_TEXT_H_
