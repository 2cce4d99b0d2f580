#include "io/name_pattern.h"

#include <vector>

namespace rfretune {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of a leading \\?\ (or //?/) or \??\, or 0.
std::size_t LiteralNamePrefix(std::string_view name) {
  if (name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) && name[2] == '?' &&
      IsSeparator(name[3])) {
    return 4;
  }
  if (name.substr(0, 4) == "\\??\\") return 4;
  return 0;
}

// A byte that starts no whole UTF-8 sequence stands for itself, above
// every code point, so that it is never taken for a character.
constexpr char32_t kLoneByte = 0x110000;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The characters of the text: code points, and lone bytes apart.
std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> characters;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    bool whole = length > 0 && at + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = IsContinuation(static_cast<unsigned char>(text[at + k]));
    }
    if (!whole) {
      characters.push_back(kLoneByte + lead);
      ++at;
      continue;
    }
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      code = code << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    characters.push_back(code);
    at += length;
  }
  return characters;
}

}  // namespace

bool HoldsWildcard(std::string_view name) {
  return name.find_first_of("*?", LiteralNamePrefix(name)) != std::string_view::npos;
}

std::size_t LastPartStart(std::string_view name) {
  for (std::size_t at = name.size(); at > 0; --at) {
    if (IsSeparator(name[at - 1])) return at;
  }
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive ? 2 : 0;
}

bool SameIgnoringAsciiCase(char32_t a, char32_t b) {
  auto upper = [](char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; };
  return upper(a) == upper(b);
}

bool MatchesNamePattern(std::string_view pattern, std::string_view name, SameCharacter same) {
  const std::vector<char32_t> wanted = Characters(pattern);
  const std::vector<char32_t> given = Characters(name);
  // The last * met, and the character of the name it would take next: on
  // a mismatch the star takes one character more and matching resumes
  // there. Any earlier star can stay as it is, so this never backtracks
  // further and takes time in proportion to the lengths' product at worst.
  constexpr std::size_t kNoStar = static_cast<std::size_t>(-1);
  std::size_t star = kNoStar;
  std::size_t star_takes_to = 0;
  std::size_t p = 0;
  std::size_t n = 0;
  while (n < given.size()) {
    if (p < wanted.size() && wanted[p] == U'*') {
      star = p++;
      star_takes_to = n;
    } else if (p < wanted.size() &&
               (wanted[p] == U'?' || wanted[p] == given[n] ||
                (wanted[p] < kLoneByte && given[n] < kLoneByte && same(wanted[p], given[n])))) {
      ++p;
      ++n;
    } else if (star != kNoStar) {
      p = star + 1;
      n = ++star_takes_to;
    } else {
      return false;
    }
  }
  while (p < wanted.size() && wanted[p] == U'*') ++p;
  return p == wanted.size();
}

}  // namespace rfretune
