/*
 * Turns piped input into UTF-8 through one PipedTextDecoder whose state is encoding_, the bytes in
 * held_ and a pending high_surrogate_. Decode adds each piece to held_ until DecideEncoding can
 * tell from the leading bytes which mark, if any, starts the input. After that, UTF-8 pieces pass
 * straight through, and UTF-16 pieces go through DecodeUtf16, which keeps an odd last byte for the
 * next call. Finish comes last: it passes on an undecided start as it is and turns a waiting
 * surrogate or odd byte into U+FFFD.
 */
#include "io/piped_text.h"

#include <cstdint>

namespace rfretune {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// True while `held` may still grow into `mark`.
bool MayBecome(std::string_view held, std::string_view mark) {
  // An empty held_ may become any mark, so nothing is decided before a byte arrives; "\xEF\xBB"
  // still waits for its third byte.
  return held.size() < mark.size() && mark.substr(0, held.size()) == held;
}

// U+00E9 gives C3 A9; callers pass only code points up to 0x10FFFF that are not surrogates.
void AppendUtf8(char32_t c, std::string& text) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void PipedTextDecoder::Decode(std::string_view bytes, std::string& text) {
  // Once the input counts as UTF-8, bytes are never inspected again, so a later mark passes
  // untouched.
  if (encoding_ == Encoding::kUtf8) {
    text.append(bytes);
    return;
  }
  held_.append(bytes);
  // The encoding can stay undecided here, as when the first piece is the single byte FF, which is
  // then held for the next call.
  if (encoding_ == Encoding::kUndecided) DecideEncoding(text);
  if (encoding_ == Encoding::kUtf16LittleEndian || encoding_ == Encoding::kUtf16BigEndian) {
    DecodeUtf16(text);
  }
}

void PipedTextDecoder::Finish(std::string& text) {
  if (encoding_ == Encoding::kUndecided) {
    // Too short for a mark: the input is what it is.
    encoding_ = Encoding::kUtf8;
    text += held_;
  } else if (encoding_ != Encoding::kUtf8) {
    DecodeUtf16(text);
    if (high_surrogate_ != 0) AppendUtf8(kReplacement, text);
    if (!held_.empty()) AppendUtf8(kReplacement, text);  // an odd byte at the end
  }
  held_.clear();
  high_surrogate_ = 0;
}

void PipedTextDecoder::DecideEncoding(std::string& text) {
  if (held_.starts_with(kUtf8Mark)) {
    encoding_ = Encoding::kUtf8;
    // Appends held_ from the mark's length onward, so only the mark is dropped.
    text.append(held_, kUtf8Mark.size());
    held_.clear();
  } else if (held_.starts_with(kUtf16LittleEndianMark)) {
    encoding_ = Encoding::kUtf16LittleEndian;
    held_.erase(0, kUtf16LittleEndianMark.size());
  } else if (held_.starts_with(kUtf16BigEndianMark)) {
    encoding_ = Encoding::kUtf16BigEndian;
    held_.erase(0, kUtf16BigEndianMark.size());
  } else if (!MayBecome(held_, kUtf8Mark) && !MayBecome(held_, kUtf16LittleEndianMark) &&
             !MayBecome(held_, kUtf16BigEndianMark)) {
    encoding_ = Encoding::kUtf8;
    text += held_;
    held_.clear();
  }
}

void PipedTextDecoder::DecodeUtf16(std::string& text) {
  const bool little_endian = encoding_ == Encoding::kUtf16LittleEndian;
  std::size_t at = 0;
  // The loop ends with at most one byte left, which is kept for the next call or for Finish.
  for (; at + 1 < held_.size(); at += 2) {
    const auto first = static_cast<std::uint8_t>(held_[at]);
    const auto second = static_cast<std::uint8_t>(held_[at + 1]);
    const auto unit =
        static_cast<char16_t>(little_endian ? first | second << 8 : first << 8 | second);
    if (high_surrogate_ != 0) {
      if (IsLowSurrogate(unit)) {
        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(0x10000 + ((char32_t{high_surrogate_} - 0xD800) << 10) + (unit - 0xDC00u), text);
        high_surrogate_ = 0;
        continue;
      }
      // The unit that broke the pair is not lost: it goes through the tests below and may itself
      // start a new pair.
      AppendUtf8(kReplacement, text);
      high_surrogate_ = 0;
    }
    if (IsHighSurrogate(unit)) {
      high_surrogate_ = unit;
    } else if (IsLowSurrogate(unit)) {
      AppendUtf8(kReplacement, text);
    } else {
      AppendUtf8(unit, text);
    }
  }
  held_.erase(0, at);
}

}  // namespace rfretune
