// The text of answers piped in, made UTF-8 whatever mark it starts with.
// Windows editors and shells mark the files they save: Notepad before 2019
// and PowerShell 5.1's `Set-Content -Encoding UTF8` start them with the
// UTF-8 byte order mark, PowerShell 5.1's `>` writes UTF-16 with its mark.
// Read as plain bytes, the mark would become part of the first answer, so
// that an `E` for the editor is not seen and the batch runs instead.
#ifndef RFRETUNE_IO_PIPED_TEXT_H_
#define RFRETUNE_IO_PIPED_TEXT_H_

#include <string>
#include <string_view>

namespace rfretune {

// Decodes piped input as it arrives, in pieces of any size; the result does
// not depend on where the pieces are cut. A mark counts only at the very
// start of the input:
//   EF BB BF   UTF-8: the mark is dropped, the rest passed on as it is;
//   FF FE      UTF-16, little endian: decoded into UTF-8;
//   FE FF      UTF-16, big endian: decoded into UTF-8;
//   anything else, and a mark anywhere later, is passed on untouched.
// In UTF-16 text, half of a surrogate pair alone and a last odd byte each
// become U+FFFD, the replacement character, as Windows' own conversion
// makes them: a name holding one then names no file.
class PipedTextDecoder {
 public:
  enum class Encoding { kUndecided, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

  // Appends the UTF-8 text of the next bytes of the input to `text`. Bytes
  // that may still turn out to be part of a mark, a code unit or a
  // surrogate pair are held back until the next call or Finish.
  void Decode(std::string_view bytes, std::string& text);
  // The input has ended: appends what was held back.
  void Finish(std::string& text);
  Encoding InputEncoding() const { return encoding_; }

 private:
  void DecideEncoding(std::string& text);
  void DecodeUtf16(std::string& text);

  Encoding encoding_ = Encoding::kUndecided;
  std::string held_;  // bytes not yet passed on
  // A UTF-16 high surrogate waiting for the low one that completes it.
  char16_t high_surrogate_ = 0;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_PIPED_TEXT_H_
