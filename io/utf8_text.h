// Whether bytes are UTF-8: the program works in UTF-8, but the names and
// answers it is given may be in any encoding, or none.
#ifndef RFRETUNE_IO_UTF8_TEXT_H_
#define RFRETUNE_IO_UTF8_TEXT_H_

#include <cstddef>
#include <string_view>

namespace rfretune {

// The length (1 to 4) of the well-formed UTF-8 character the text starts
// with, or 0 when it starts with none: a continuation byte, a character cut
// short, an overlong form (0xC0, 0xC1, 0xE0 0x80..0x9F, 0xF0 0x80..0x8F), a
// surrogate (0xED 0xA0..0xBF) or a code point above U+10FFFF (0xF4 0x90..,
// 0xF5..0xFF). An empty text gives 0.
std::size_t Utf8CharacterLength(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace rfretune

#endif  // RFRETUNE_IO_UTF8_TEXT_H_
