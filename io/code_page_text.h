// Text that reaches the program in the code page of the user's console or
// system rather than in UTF-8: a name piped in from `echo` in a console
// whose code page is 850, an answer file saved by an editor in the ANSI
// code page. Windows only.
#ifndef RFRETUNE_IO_CODE_PAGE_TEXT_H_
#define RFRETUNE_IO_CODE_PAGE_TEXT_H_

#include <memory>
#include <string>
#include <string_view>

#include "io/console.h"

namespace rfretune {

// The code page text typed or piped into the program is in: the console's
// input code page (GetConsoleCP, which `chcp` sets), or, for a program
// without a console, the system's ANSI code page (GetACP).
unsigned InputCodePage();

// The text in UTF-8. Text that is well-formed UTF-8 stays as it is, since
// UTF-8 is what the program asks for (and what `chcp 65001` gives); other
// text is read in `code_page`. Text that is not valid in that code page
// either stays as it is, so that it names no file rather than one its
// replacement characters would name.
std::string Utf8FromCodePage(std::string_view text, unsigned code_page);

// The lines of another input, each in UTF-8 as Utf8FromCodePage makes it.
// Each line is judged on its own: a line of ASCII reads the same either
// way. The whole line is converted before it is split into items, so that
// a trail byte of a double-byte code page (0x5C, a backslash, in code page
// 932) is never taken for a character of its own.
class CodePageInput : public InputSource {
 public:
  CodePageInput(std::unique_ptr<InputSource> lines, unsigned code_page)
      : lines_(std::move(lines)), code_page_(code_page) {}
  bool ReadLine(std::string& line) override;

 private:
  std::unique_ptr<InputSource> lines_;
  unsigned code_page_;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_CODE_PAGE_TEXT_H_
