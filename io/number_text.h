// Pure conversions between numbers and the texts the console shows and reads.
#ifndef RFRETUNE_IO_NUMBER_TEXT_H_
#define RFRETUNE_IO_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rfretune {

// A blank (or "-") then the value rounded to 7 significant digits: plain
// decimals for exponents -4 to 6, otherwise d.dddddde+XXX; trailing zeros
// and a trailing point dropped. NumberText(902.0125f) == " 902.0125".
std::string NumberText(float value);

// The numeric value of a text: &H/&O/&B (and &digits, octal) whole numbers,
// otherwise the leading decimal number with d/D read as an exponent mark
// (inf, nan and 0x forms too); 0 when the text does not begin with a number.
double NumericValue(std::string_view text);

// Upper-case hexadecimal digits without leading zeros; a negative number
// gives the 16 digits of its 64-bit two's complement.
std::string HexText(std::int64_t value);

// User text (a file name, an option) as every message shows it: the control
// characters (bytes below 0x20, 0x7F, and U+0080 to U+009F) and every byte
// that is not part of well-formed UTF-8 shown as \xhh, so that a name cannot
// drive the terminal it is printed on, and a name in another encoding shows
// its bytes rather than whatever a terminal makes of them. Well-formed
// UTF-8, backslashes and non-ASCII letters included, stays as it is.
std::string PrintableText(std::string_view text);

// The items of an answer line. `consumed` receives how many characters of
// `line` the item and its ending separator took (a comma is consumed, a
// blank ending a number item is not).
std::string TextItem(std::string_view line, std::size_t* consumed = nullptr);
std::string NumberItem(std::string_view line, std::size_t* consumed = nullptr);

// The value of a number item: decimal reading to single precision when it
// holds ".", "e" or "E" before any "&"; an "&" base number; otherwise a
// whole number in base 10 (items of up to 18 characters).
float NumberItemValue(std::string_view item);

}  // namespace rfretune

#endif  // RFRETUNE_IO_NUMBER_TEXT_H_
