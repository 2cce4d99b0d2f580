// The real console: standard input and output, and line editing in raw mode
// when a person types at a terminal.
#ifndef RFRETUNE_IO_TERMINAL_H_
#define RFRETUNE_IO_TERMINAL_H_

#include <string>

#include "io/console.h"

namespace rfretune {

// Makes descriptors 0, 1 and 2 valid before anything else is opened, any
// closed one reopened on /dev/null, so that no file of the run can take
// their numbers and have the dialogue written into it. A closed pipe or a
// file-size limit then makes a write fail rather than end the program.
// False when that cannot be done.
bool PrepareStandardStreams();

// Buffered writes to a file descriptor. The first failure (a full device,
// a closed pipe) is kept for ErrorNumber; what could not be written is
// dropped. A descriptor left non-blocking is waited on, not given up on.
class FdOutput : public OutputSink {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  ~FdOutput() override { Flush(); }
  void Write(std::string_view text) override;
  void Flush() override;
  int ErrorNumber() const override { return error_; }

 private:
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

// Lines read from a stream that is not a terminal. A line longer than
// kMaxLineLength keeps its first kMaxLineLength bytes; the rest is dropped,
// so that memory stays bounded whatever the input holds.
class FdInput : public InputSource {
 public:
  static constexpr std::size_t kMaxLineLength = 64 * 1024;
  explicit FdInput(int fd) : fd_(fd) {}
  bool ReadLine(std::string& line) override;

 private:
  bool Fill();
  int fd_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// Line editing on a terminal in raw mode: printable characters are inserted
// at the cursor; Backspace, Delete, Left, Right, Home and End; Esc erases the
// line; Tab inserts blanks up to the next multiple of 8; Enter ends the
// line; Ctrl-D on an empty line ends the input. Ctrl-C still interrupts.
// The terminal is put in raw mode by a RawTerminal for the whole dialogue.
class TerminalLineEditor : public InputSource {
 public:
  static constexpr std::size_t kMaxLineLength = 8192;
  TerminalLineEditor(int in_fd, OutputSink& echo) : in_fd_(in_fd), echo_(echo) {}
  bool ReadLine(std::string& line) override;

 private:
  int in_fd_;
  OutputSink& echo_;
};

// Keeps the terminal of `fd` in the line editor's raw mode from before the
// first line is printed until it is destroyed, so that no key typed at a
// question, however early, reaches the terminal's own line editing (which
// would take a Ctrl-D at the start of a line for itself). The settings
// found are put back when it ends, and by handlers for every signal that
// ends the program, before that signal takes its usual effect; Ctrl-Z puts
// them back while the program is stopped. One at a time.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
};

// Puts back the settings a RawTerminal found, at once, for an end of the
// program that cannot unwind to its destructor.
void RestoreTerminalNow();

// The terminal's width in columns, or 80 when it cannot be asked.
int TerminalWidth(int fd);

}  // namespace rfretune

#endif  // RFRETUNE_IO_TERMINAL_H_
