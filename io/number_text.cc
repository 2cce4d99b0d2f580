/*
 * Converts between numbers and the console's text. NumberText formats a float to seven significant
 * digits; NumericValue and NumberItemValue read values back. TextItem and NumberItem split one
 * item off the front of an answer line and report through `consumed` how far the caller should
 * advance before reading the next. NumberItem only gathers text, which NumberItemValue then turns
 * into a value. Forms starting with "&" go through AmpersandValue, the rest through strtod or
 * strtof, and PrintableText escapes the bytes a terminal could act on.
 */
#include "io/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/text_lines.h"
#include "io/utf8_text.h"

namespace rfretune {
namespace {


// 99 is above every base, so the `< base` test in AmpersandValue stops at any non-digit, as it
// does at a letter digit in base 8 or 2.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// "&H1F", "&O17", "&B101", "&17": a whole number in base 16, 8 or 2. Digits
// are read up to the first one that the base does not have.
double AmpersandValue(std::string_view text) {
  // Callers pass at least two characters, since text[1] is read. With no letter after "&", the
  // digits start at index 1 and are octal: "&17" gives 1*8+7 = 15.
  int base = 8;
  std::size_t i = 1;
  switch (text[1]) {
    case 'H':
    case 'h':
      base = 16;
      i = 2;
      break;
    case 'O':
    case 'o':
      base = 8;
      i = 2;
      break;
    case 'B':
    case 'b':
      base = 2;
      i = 2;
      break;
    default:
      break;
  }
  double value = 0;
  // "&H1FZ" reads 1 then F, 1*16+15 = 31, and stops at Z; "&B102" gives 2 and stops at the digit
  // 2.
  for (; i < text.size() && DigitValue(text[i]) < base; ++i)
    value = value * base + DigitValue(text[i]);
  return value;
}

// Decimal reading: the longest leading decimal number (inf, nan and 0x
// forms too), 0 when there is none. strtod needs a terminated copy.
double DecimalReading(std::string_view text) {
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}
float DecimalReadingSingle(std::string_view text) {
  std::string copy(text);
  return std::strtof(copy.c_str(), nullptr);
}

// Text items are cut to this many bytes, number items to kNumberItemLimit characters, and number
// items longer than kWholeNumberLimit go to strtof instead of the whole-number loop.
constexpr std::size_t kTextItemLimit = 4096;
constexpr std::size_t kNumberItemLimit = 67;
constexpr std::size_t kWholeNumberLimit = 18;

}  // namespace

std::string NumberText(float value) {
  // Only a negative nonzero value gets "-": -0 shows as " 0", and a NaN shows as " nan" whatever
  // its sign bit.
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (std::isnan(value)) return " nan";
  if (std::isinf(value)) return sign + "inf";
  if (magnitude == 0) return " 0";

  // Seven significant digits and the exponent of the first, already rounded.
  char buffer[32];
  // "%.6e" gives the form "9.020125e+02": the first digit at 0, six more from 2, and the signed
  // exponent from 9, so 902.0125f gives digits "9020125" and exponent 2.
  std::snprintf(buffer, sizeof buffer, "%.6e", magnitude);
  const std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 6);
  const int exponent = std::atoi(buffer + 9);

  std::string text;
  // With exponent 2, the integer part is "902" and the fraction is "0125", giving "902.0125".
  // 12345678 has exponent 7 and goes to the exponent form as "1.234568e+007".
  if (exponent >= -4 && exponent <= 6) {
    std::string integer_part, fraction;
    if (exponent >= 0) {
      integer_part = digits.substr(0, exponent + 1);
      fraction = digits.substr(exponent + 1);
    } else {
      integer_part = "0";
      // 0.00125 has exponent -3: the fraction "00" + "1250000" loses its trailing zeros, giving
      // "0.00125".
      fraction = std::string(-exponent - 1, '0') + digits;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    text = fraction.empty() ? integer_part : integer_part + "." + fraction;
  } else {
    std::string mantissa = digits.substr(1);
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    text = digits.substr(0, 1) + (mantissa.empty() ? "" : "." + mantissa) + exponent_text;
  }
  return sign + text;
}

double NumericValue(std::string_view text) {
  // Only spaces are skipped here, not other blanks. A lone "&" has fewer than two characters and
  // goes to strtod, which gives 0.
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.remove_prefix(start);
  if (text.empty()) return 0;
  if (text.size() >= 2 && text[0] == '&') return AmpersandValue(text);
  // d and D become exponent marks for strtod, so "1.5D3" reads as 1500.
  std::string decimal(text);
  for (char& c : decimal) {
    if (c == 'd') c = 'e';
    if (c == 'D') c = 'E';
  }
  return DecimalReading(decimal);
}

std::string HexText(std::int64_t value) {
  char buffer[24];
  // Converting through uint64_t makes -1 print as "FFFFFFFFFFFFFFFF", sixteen digits, which fit
  // the buffer.
  std::snprintf(buffer, sizeof buffer, "%llX",
                static_cast<unsigned long long>(static_cast<std::uint64_t>(value)));
  return buffer;
}

std::string TextItem(std::string_view line, std::size_t* consumed) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string item;
  // A quote with no closing one takes the rest of the line. For `"a,b" x, c` the item is "a,b", "
  // x" is dropped, and consumed is 8, just past the comma.
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    item = line.substr(i + 1, end - i - 1);
    // Whatever follows the closing quote, up to the next comma, is dropped.
    i = close == std::string_view::npos ? line.size() : close + 1;
    while (i < line.size() && line[i] != ',') ++i;
  } else {
    const std::size_t comma = line.find(',', i);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    // An unquoted item keeps its trailing blanks.
    item = line.substr(i, end - i);
    i = end;
  }
  if (i < line.size()) ++i;  // the comma
  if (consumed != nullptr) *consumed = i;
  // The cut comes after `consumed` is set, so a long item is still consumed whole.
  if (item.size() > kTextItemLimit) item.resize(kTextItemLimit);
  return item;
}

std::string NumberItem(std::string_view line, std::size_t* consumed) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::string item;
  bool seen_ampersand = false;
  // Characters past kNumberItemLimit are dropped but still consumed. Only d/D before the first "&"
  // become e/E, so "&HD" keeps its hex digit.
  auto take = [&](char c) {
    if (c == '&') seen_ampersand = true;
    if (!seen_ampersand && c == 'd') c = 'e';
    if (!seen_ampersand && c == 'D') c = 'E';
    if (item.size() < kNumberItemLimit) item += c;
  };
  if (i < line.size() && line[i] == '"') {
    // Blanks and commas up to the next quote belong to the item.
    ++i;
    while (i < line.size() && line[i] != '"') take(line[i++]);
    if (i < line.size()) ++i;
  }
  while (i < line.size() && !IsBlank(line[i]) && line[i] != ',') take(line[i++]);
  if (i < line.size() && line[i] == ',') ++i;
  if (consumed != nullptr) *consumed = i;
  return item;
}

float NumberItemValue(std::string_view item) {
  const std::size_t ampersand = item.find('&');
  const std::string_view before = item.substr(0, ampersand);
  // "1e3&H" holds "e" before "&", so strtof reads the whole item and gives 1000.
  if (before.find_first_of(".eEdD") != std::string_view::npos) return DecimalReadingSingle(item);
  if (item.size() >= 2 && item[0] == '&') return static_cast<float>(AmpersandValue(item));
  if (item.size() > kWholeNumberLimit) return DecimalReadingSingle(item);
  std::size_t i = 0;
  bool negative = false;
  // A lone sign gives 0, and digits stop at the first non-digit: "12x" gives 12.
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  std::int64_t whole = 0;  // at most 17 digits: no overflow
  for (; i < item.size() && IsDecimalDigit(item[i]); ++i) whole = whole * 10 + (item[i] - '0');
  // The float keeps 24 bits of mantissa, so "16777217" gives 16777216.
  return static_cast<float>(negative ? -whole : whole);
}

std::string PrintableText(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  const auto escape = [&shown](char c) {
    const auto byte = static_cast<unsigned char>(c);
    shown += "\\x";
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0xF];
  };
  while (!text.empty()) {
    // A length of 0 marks a byte outside well-formed UTF-8; it is taken alone and escaped.
    const std::size_t length = Utf8CharacterLength(text);
    const auto lead = static_cast<unsigned char>(text[0]);
    // The C1 controls, U+0080 to U+009F, are 0xC2 0x80..0x9F: some
    // terminals take U+009B as the start of an escape sequence.
    const bool c1_control =
        length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0;
    const bool control = length == 0 || lead < 0x20 || lead == 0x7F || c1_control;
    const std::size_t taken = length == 0 ? 1 : length;
    if (control) {
      // Every byte of a control is escaped with lower-case digits: ESC gives "\x1b" and U+009B
      // gives "\xc2\x9b".
      for (std::size_t i = 0; i < taken; ++i) escape(text[i]);
    } else {
      shown.append(text.substr(0, taken));
    }
    text.remove_prefix(taken);
  }
  return shown;
}

}  // namespace rfretune
