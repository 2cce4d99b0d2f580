// The decoding of piped input: marks at the start, UTF-16 in both byte
// orders, and what cannot be decoded.
#include "io/piped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace rfretune {
namespace {

using Encoding = PipedTextDecoder::Encoding;

// One decoding case: the raw bytes given to the decoder, the UTF-8 text expected from it, and the
// encoding it should report once finished; `what` labels the case in failure traces.
struct DecodeCase {
  const char* what;
  std::string_view input;
  std::string_view text;
  Encoding encoding;
};

// U+FFFD, the replacement character, is EF BF BD in UTF-8. The literals
// hold NUL bytes, so each is given with its length.
#define BYTES(literal) std::string_view(literal, sizeof(literal) - 1)

// A hex escape runs on into a following hex digit, so the literals are cut
// there, and each case is kept on one line.
// clang-format off
const DecodeCase kCases[] = {
    {"no input", BYTES(""), BYTES(""), Encoding::kUtf8},
    {"plain answers", BYTES("E\r\n1\r\n"), BYTES("E\r\n1\r\n"), Encoding::kUtf8},
    {"UTF-8 mark", BYTES("\xEF\xBB\xBF" "E\r\n1\r\n"), BYTES("E\r\n1\r\n"), Encoding::kUtf8},
    {"UTF-8 mark alone", BYTES("\xEF\xBB\xBF"), BYTES(""), Encoding::kUtf8},
    {"UTF-8 mark before a non-ASCII name", BYTES("\xEF\xBB\xBF" "caf\xC3\xA9.910\r\n"),
     BYTES("caf\xC3\xA9.910\r\n"), Encoding::kUtf8},
    {"only the first of two UTF-8 marks", BYTES("\xEF\xBB\xBF\xEF\xBB\xBF" "E"),
     BYTES("\xEF\xBB\xBF" "E"), Encoding::kUtf8},
    {"UTF-8 mark not at the start", BYTES("E\r\n\xEF\xBB\xBF" "1\r\n"),
     BYTES("E\r\n\xEF\xBB\xBF" "1\r\n"), Encoding::kUtf8},
    {"UTF-16 mark not at the start", BYTES("E\xFF\xFE" "1"), BYTES("E\xFF\xFE" "1"),
     Encoding::kUtf8},
    {"start of a UTF-8 mark, input ends", BYTES("\xEF\xBB"), BYTES("\xEF\xBB"), Encoding::kUtf8},
    {"start of a UTF-8 mark, then other bytes", BYTES("\xEF\xBB" "E"), BYTES("\xEF\xBB" "E"),
     Encoding::kUtf8},
    {"first byte of a UTF-16 mark, input ends", BYTES("\xFF"), BYTES("\xFF"), Encoding::kUtf8},
    {"first byte of a UTF-16 mark, then other bytes", BYTES("\xFE" "E"), BYTES("\xFE" "E"),
     Encoding::kUtf8},
    {"UTF-16 LE with CR LF", BYTES("\xFF\xFE" "E\0\r\0\n\0" "1\0\r\0\n\0"), BYTES("E\r\n1\r\n"),
     Encoding::kUtf16LittleEndian},
    {"UTF-16 BE with CR LF", BYTES("\xFE\xFF" "\0E\0\r\0\n\0" "1\0\r\0\n"), BYTES("E\r\n1\r\n"),
     Encoding::kUtf16BigEndian},
    {"UTF-16 LE mark alone", BYTES("\xFF\xFE"), BYTES(""), Encoding::kUtf16LittleEndian},
    {"UTF-16 LE, two and three byte characters", BYTES("\xFF\xFE" "f\0\xE9\0\xAC\x20"),
     BYTES("f\xC3\xA9\xE2\x82\xAC"), Encoding::kUtf16LittleEndian},
    {"UTF-16 LE surrogate pair", BYTES("\xFF\xFE" "\x3D\xD8\xFB\xDC" "A\0"),
     BYTES("\xF0\x9F\x93\xBB" "A"), Encoding::kUtf16LittleEndian},
    {"UTF-16 BE surrogate pair", BYTES("\xFE\xFF" "\xD8\x3D\xDC\xFB" "\0A"),
     BYTES("\xF0\x9F\x93\xBB" "A"), Encoding::kUtf16BigEndian},
    {"UTF-16 lone high surrogate before a character", BYTES("\xFF\xFE" "\x3D\xD8" "A\0"),
     BYTES("\xEF\xBF\xBD" "A"), Encoding::kUtf16LittleEndian},
    {"UTF-16 two high surrogates, then the low one", BYTES("\xFF\xFE" "\x3D\xD8\x3D\xD8\xFB\xDC"),
     BYTES("\xEF\xBF\xBD\xF0\x9F\x93\xBB"), Encoding::kUtf16LittleEndian},
    {"UTF-16 lone low surrogate", BYTES("\xFF\xFE" "\xFB\xDC" "A\0"), BYTES("\xEF\xBF\xBD" "A"),
     Encoding::kUtf16LittleEndian},
    {"UTF-16 high surrogate at the end", BYTES("\xFE\xFF" "\0A\xD8\x3D"),
     BYTES("A\xEF\xBF\xBD"), Encoding::kUtf16BigEndian},
    {"UTF-16 odd byte at the end", BYTES("\xFF\xFE" "A\0B"), BYTES("A\xEF\xBF\xBD"),
     Encoding::kUtf16LittleEndian},
    {"UTF-16 high surrogate and an odd byte at the end", BYTES("\xFF\xFE" "\x3D\xD8" "B"),
     BYTES("\xEF\xBF\xBD\xEF\xBF\xBD"), Encoding::kUtf16LittleEndian},
    {"UTF-16 second mark is a character", BYTES("\xFF\xFE\xFF\xFE" "A\0"),
     BYTES("\xEF\xBB\xBF" "A"), Encoding::kUtf16LittleEndian},
    {"UTF-16 NUL character", BYTES("\xFF\xFE" "\0\0"), BYTES("\0"), Encoding::kUtf16LittleEndian},
};
// clang-format on

#undef BYTES

// The input cut into pieces at `cuts` (ascending offsets), as reads from a
// pipe may cut it.
std::string DecodeInPieces(std::string_view input, const std::vector<std::size_t>& cuts,
                           Encoding& encoding) {
  // A fresh decoder for each call, so that bytes held back while decoding one split of the input
  // cannot carry over into another split.
  PipedTextDecoder decoder;
  std::string text;
  std::size_t from = 0;
  // Each cut ends one piece and starts the next. With cuts {2, 5} on seven bytes, the pieces are
  // [0,2), [2,5) and [5,7). A cut equal to `from` gives an empty piece, which must leave the
  // decoder's output unchanged.
  for (const std::size_t cut : cuts) {
    decoder.Decode(input.substr(from, cut - from), text);
    from = cut;
  }
  // The tail after the last cut, or the whole input when there are no cuts. Finish then flushes
  // whatever the decoder still holds, as the odd-byte and trailing-surrogate cases expect U+FFFD
  // from it.
  decoder.Decode(input.substr(from), text);
  decoder.Finish(text);
  // Read only after Finish, because an empty input or a lone mark must still end with a settled
  // encoding.
  encoding = decoder.InputEncoding();
  return text;
}

TEST(PipedTextTest, DecodesWhateverThePiecesTheInputArrivesIn) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Encoding encoding = Encoding::kUndecided;
    EXPECT_EQ(DecodeInPieces(c.input, {}, encoding), c.text) << "in one piece";
    EXPECT_EQ(encoding, c.encoding);
    std::vector<std::size_t> every_byte;
    // Cuts at 1 through size-1 give one-byte pieces. An empty or one-byte input gets no cuts, so
    // it is decoded in a single piece.
    for (std::size_t at = 1; at < c.input.size(); ++at) every_byte.push_back(at);
    EXPECT_EQ(DecodeInPieces(c.input, every_byte, encoding), c.text) << "byte by byte";
    EXPECT_EQ(encoding, c.encoding);
    // Every single cut from 0 to size inclusive, so the split falls inside each mark, each UTF-16
    // unit and each surrogate pair. Cuts at 0 and at size give an empty first or last piece. Only
    // the text is checked in this loop.
    for (std::size_t at = 0; at <= c.input.size(); ++at) {
      EXPECT_EQ(DecodeInPieces(c.input, {at}, encoding), c.text) << "cut at " << at;
    }
  }
}

}  // namespace
}  // namespace rfretune
