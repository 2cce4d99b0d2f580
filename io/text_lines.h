// The small facts of text that every layer shares: how a printed line ends,
// what counts as a blank around a cell or an answer, what a decimal digit
// is (ASCII only: no other script's digits), and whether a list already
// holds a value.
#ifndef RFRETUNE_IO_TEXT_LINES_H_
#define RFRETUNE_IO_TEXT_LINES_H_

#include <algorithm>
#include <iterator>
#include <string_view>

namespace rfretune {

// Every line the program prints ends so, on every system: the transcripts
// and the listing's CSV are the same bytes wherever they were made.
inline constexpr std::string_view kLineEnd = "\r\n";

// A blank or a tab: what a cell or an answer may carry around its text.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The text without the blanks and tabs at either end.
constexpr std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether any element of the range equals the value.
template <typename Range, typename Value>
bool Contains(const Range& range, const Value& value) {
  return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

}  // namespace rfretune

#endif  // RFRETUNE_IO_TEXT_LINES_H_
