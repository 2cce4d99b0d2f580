/*
 * Parses JSON by recursive descent into the Json tree declared in the header. ReadJson runs a
 * Reader whose Whole reads one value and then requires nothing but blanks after it. Every reader
 * method advances the shared cursor `at_`, and the first fault returns nothing up the chain, so a
 * read either yields a whole value or fails. Value counts nesting in `depth_` and refuses anything
 * deeper than kDeepest. Objects keep members in written order and refuse a repeated name; Json's
 * lookups scan that list linearly.
 */
#include "tests/support/json_reader.h"

#include <cstddef>
#include <cstdint>

namespace rfretune::testing {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Value can stop early: for "1 2" it reads 1 and leaves the cursor at "2". Comparing the cursor
  // with the text's size after skipping blanks rejects such trailing text.
  std::optional<Json> Whole() {
    std::optional<Json> value = Value();
    SkipBlanks();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  static constexpr int kDeepest = 64;

  bool AtEnd() const { return at_ >= text_.size(); }
  // The '\0' returned past the end matches none of the characters callers test for, so they need
  // no separate end check.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  // Only JSON's four blank characters are skipped. Any other whitespace, such as a form feed, is
  // left in place and fails the read.
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
      ++at_;
    }
  }

  // Blanks are skipped first, so punctuation is found wherever JSON allows blanks before it.
  bool Take(char c) {
    SkipBlanks();
    if (Peek() != c) return false;
    ++at_;
    return true;
  }

  // substr clamps at the end, so a short tail such as "nu" simply fails to match. A prefix such as
  // "nullx" does match, and the leftover "x" is refused by the caller.
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Json> Value() {
    // The top-level value has depth 1, so 64 nested arrays are accepted and a 65th '[' is refused
    // before its contents are read.
    if (++depth_ > kDeepest) return std::nullopt;
    std::optional<Json> value = ValueHere();
    --depth_;
    return value;
  }

  std::optional<Json> ValueHere() {
    SkipBlanks();
    Json value;
    // At the end, Peek gives '\0', which falls through to Number. Number refuses it, so an empty
    // text or a missing value fails.
    const char c = Peek();
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      std::optional<std::string> text = String();
      if (!text) return std::nullopt;
      value.type = Json::Type::kString;
      value.text = std::move(*text);
      return value;
    }
    // `value` is still of the default null type here.
    if (TakeWord("null")) return value;
    for (const bool truth : {true, false}) {
      if (TakeWord(truth ? "true" : "false")) {
        value.type = Json::Type::kBool;
        value.boolean = truth;
        return value;
      }
    }
    return Number();
  }

  std::size_t Digits() {
    const std::size_t start = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ - start;
  }

  // Follows JSON's number grammar. "-0.5e+3" is taken whole. "01" reads as 0 and leaves "1", which
  // the caller refuses. ".5", "1." and "1e" fail here because a required digit is missing.
  std::optional<Json> Number() {
    const std::size_t start = at_;
    if (Peek() == '-') ++at_;
    if (Peek() == '0') {
      ++at_;
    } else if (Digits() == 0) {
      return std::nullopt;
    }
    if (Peek() == '.') {
      ++at_;
      if (Digits() == 0) return std::nullopt;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (Digits() == 0) return std::nullopt;
    }
    Json value;
    value.type = Json::Type::kNumber;
    value.text = std::string(text_.substr(start, at_ - start));
    return value;
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  static void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Bytes other than the quote, backslash and controls are copied as they come, with no UTF-8
  // check.
  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string text;
    while (!AtEnd()) {
      const char c = text_[at_++];
      if (c == '"') return text;
      // JSON allows control characters in a string only when they are escaped.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        text += c;
        continue;
      }
      if (AtEnd()) return std::nullopt;
      const char escaped = text_[at_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          text += escaped;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          // Surrogate pairs are never written by the module: it escapes
          // only control characters.
          std::uint32_t code = 0;
          for (int k = 0; k < 4; ++k) {
            const int digit = HexValue(Peek());
            if (digit < 0) return std::nullopt;
            code = code * 16 + static_cast<std::uint32_t>(digit);
            ++at_;
          }
          AppendUtf8(text, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::optional<Json> Array() {
    Take('[');
    Json value;
    value.type = Json::Type::kArray;
    // "[ ]" is an empty array. A trailing comma, as in "[1,]", fails because Value then meets ']'
    // and Number refuses it.
    if (Take(']')) return value;
    do {
      std::optional<Json> item = Value();
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return value;
  }

  std::optional<Json> Object() {
    Take('{');
    Json value;
    value.type = Json::Type::kObject;
    if (Take('}')) return value;
    do {
      SkipBlanks();
      std::optional<std::string> name = String();
      // A member name must be a string, followed by a colon after optional blanks.
      if (!name || !Take(':')) return std::nullopt;
      std::optional<Json> member = Value();
      // A name twice is no fault of JSON's, but of the writer's: readers
      // differ in which value they keep.
      if (!member || value.Has(*name)) return std::nullopt;
      value.members.emplace_back(std::move(*name), std::move(*member));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

// Searches the members in written order. A missing name returns one static null value shared by
// every lookup, so calls such as json["a"]["b"] can be chained without checks.
const Json& Json::operator[](std::string_view name) const {
  static const Json kNone;
  for (const auto& [member_name, member] : members) {
    if (member_name == name) return member;
  }
  return kNone;
}

bool Json::Has(std::string_view name) const {
  for (const auto& member : members) {
    if (member.first == name) return true;
  }
  return false;
}

// The Reader views the caller's text only for the length of this call.
std::optional<Json> ReadJson(std::string_view text) { return Reader(text).Whole(); }

}  // namespace rfretune::testing
