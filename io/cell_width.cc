#include "io/cell_width.h"

#include <algorithm>

namespace rfretune {

int CellWidth(char32_t code_point) {
  const std::span<const CellWidthRange> ranges = CellWidthRanges();
  // The first range that ends at or after the code point holds it, if any.
  const auto found = std::lower_bound(
      ranges.begin(), ranges.end(), code_point,
      [](const CellWidthRange& range, char32_t wanted) { return range.last < wanted; });
  if (found != ranges.end() && found->first <= code_point) return found->cells;
  return 1;
}

Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  // The length of the sequence the lead byte starts, and the range its
  // second byte must be in: the narrower ranges after E0, ED, F0 and F4
  // keep out overlong forms, surrogates and code points past U+10FFFF.
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {kReplacementCharacter, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return {kReplacementCharacter, i, true};
    const unsigned char next = byte(at + i);
    const bool fits = i == 1 ? next >= second_low && next <= second_high : (next & 0xC0u) == 0x80;
    if (!fits) return {kReplacementCharacter, i};
    code_point = code_point << 6 | (next & 0x3Fu);
  }
  return {code_point, length};
}

std::size_t CellsOf(std::string_view text) {
  std::size_t cells = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character character = DecodeUtf8(text, at);
    cells += static_cast<std::size_t>(CellWidth(character.code_point));
    at += character.length;
  }
  return cells;
}

}  // namespace rfretune
