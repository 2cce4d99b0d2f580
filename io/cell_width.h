// The cells a character takes on a terminal or a Windows console, so that
// the line editor can put the cursor where the screen has the character:
// Chinese, Japanese and Korean characters, fullwidth forms and most emoji
// take two cells; combining marks, zero-width joiners and other invisible
// characters none; everything else, the characters of ambiguous width
// included, one. One table for every system, generated from the Unicode
// version it names (tools/gen-cell-width).
#ifndef RFRETUNE_IO_CELL_WIDTH_H_
#define RFRETUNE_IO_CELL_WIDTH_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace rfretune {

// A run of code points that take the same number of cells, other than one.
struct CellWidthRange {
  char32_t first;
  char32_t last;
  int cells;  // 0 or 2
};

// The generated table (io/cell_width_table.cc): sorted and disjoint; a code
// point in none of its ranges takes one cell.
std::span<const CellWidthRange> CellWidthRanges();
// The Unicode version the table was made from, such as "15.0.0".
extern const char kCellWidthUnicodeVersion[];

// The cells of one code point: 0, 1 or 2.
int CellWidth(char32_t code_point);

// One character of UTF-8 text and the bytes it takes. Bytes that are no
// character (a stray continuation byte, a sequence cut short, an overlong
// or surrogate form) are U+FFFD, one for each longest run that could have
// begun a character, as terminals show them.
struct Utf8Character {
  char32_t code_point;
  std::size_t length;  // at least 1
  // The text ended inside the character: its other bytes may be still to
  // come. The code point is then U+FFFD.
  bool cut_short = false;
};
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
// The character that starts at byte `at`, which is before the end of `text`.
Utf8Character DecodeUtf8(std::string_view text, std::size_t at);

// The cells the UTF-8 text takes on one line of the screen.
std::size_t CellsOf(std::string_view text);

}  // namespace rfretune

#endif  // RFRETUNE_IO_CELL_WIDTH_H_
