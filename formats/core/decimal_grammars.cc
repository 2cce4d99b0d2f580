#include "formats/core/decimal_grammars.h"

#include <cstddef>
#include <limits>
#include <string>

#include "formats/core/band.h"
#include "io/text_lines.h"

namespace rfretune {

std::optional<std::int64_t> ParseEditorReply(std::string_view reply, int decimals) {
  reply = TrimmedBlanks(reply);

  std::string digits;  // every mantissa digit, the point left out
  int fraction_digits = 0;
  bool seen_point = false;
  std::size_t i = 0;
  for (; i < reply.size(); ++i) {
    const char c = reply[i];
    if (IsDecimalDigit(c)) {
      digits += c;
      if (seen_point) ++fraction_digits;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;

  long exponent = 0;
  if (i < reply.size()) {
    const char mark = reply[i];
    if (mark != 'e' && mark != 'E' && mark != 'd' && mark != 'D') return std::nullopt;
    ++i;
    bool negative = false;
    if (i < reply.size() && (reply[i] == '+' || reply[i] == '-')) negative = reply[i++] == '-';
    if (i >= reply.size()) return std::nullopt;
    for (; i < reply.size(); ++i) {
      if (!IsDecimalDigit(reply[i])) return std::nullopt;
      if (exponent < 100000) exponent = exponent * 10 + (reply[i] - '0');
    }
    if (negative) exponent = -exponent;
  }

  // value * 10^decimals == digits * 10^shift
  const long shift = exponent + decimals - fraction_digits;
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  digits.erase(0, first);
  if (shift < 0) {
    // The dropped digits must all be zeros for the value to be whole.
    const std::size_t drop = static_cast<std::size_t>(-shift);
    if (drop > digits.size()) return std::nullopt;
    if (digits.find_first_not_of('0', digits.size() - drop) != std::string::npos) {
      return std::nullopt;
    }
    digits.resize(digits.size() - drop);
  } else {
    if (digits.size() + static_cast<std::size_t>(shift) > 18) return std::nullopt;
    digits.append(static_cast<std::size_t>(shift), '0');
  }
  if (digits.size() > 18) return std::nullopt;
  return std::stoll(digits);
}

std::optional<std::int64_t> ParsePlanCell(std::string_view cell, int decimals, bool decimal_comma) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr int kHertzDecimals = 6;  // the sixth decimal of a megahertz is one hertz
  static_assert(kHertzPerMhz == 1000000);
  if (decimals < 0) decimals = 0;
  if (decimals > kHertzDecimals) decimals = kHertzDecimals;

  std::size_t i = 0;
  std::int64_t mhz = 0;
  for (; i < cell.size() && IsDecimalDigit(cell[i]); ++i) {
    mhz = mhz * 10 + (cell[i] - '0');
    if (mhz > kMax / kHertzPerMhz) return std::nullopt;
  }
  if (i == 0) return std::nullopt;  // no digit before the mark, or no digit at all
  std::int64_t fraction = 0;        // hertz
  if (i < cell.size()) {
    if (!(cell[i] == '.' || (decimal_comma && cell[i] == ','))) return std::nullopt;
    ++i;  // a mark with nothing after it ("915.") ends the whole number
    std::int64_t place = kHertzPerMhz;
    for (std::size_t decimal = 1; i < cell.size(); ++i, ++decimal) {
      if (!IsDecimalDigit(cell[i])) return std::nullopt;
      place /= 10;  // 0 past the sixth decimal, where only zeros are taken
      const int digit = cell[i] - '0';
      if (digit != 0 && decimal > static_cast<std::size_t>(decimals)) return std::nullopt;
      fraction += digit * place;
    }
  }
  if (mhz > (kMax - fraction) / kHertzPerMhz) return std::nullopt;
  return mhz * kHertzPerMhz + fraction;
}

}  // namespace rfretune
