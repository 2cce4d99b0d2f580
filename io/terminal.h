// The real console: standard input and output, and line editing in raw mode
// when a person types at a terminal (a Linux terminal, or a Windows console
// driven through the console API).
#ifndef RFRETUNE_IO_TERMINAL_H_
#define RFRETUNE_IO_TERMINAL_H_

#include <memory>
#include <string>
#include <string_view>

#include "io/console.h"
#include "io/line_editor.h"
#include "io/piped_text.h"

namespace rfretune {

// The device a closed standard stream is opened on.
#if defined(_WIN32)
inline constexpr const char* kNullDevice = "NUL";
#else
inline constexpr const char* kNullDevice = "/dev/null";
#endif

// Makes standard input, output and error valid before anything else is
// opened, any closed one reopened on the null device, so that no file of
// the run can take their place and have the dialogue written into it. A
// closed pipe or a file-size limit then makes a write fail rather than end
// the program. The handlers of the signals that end the program are put in
// place for the whole run (io/signals.h). On Windows the streams are also
// put in binary mode, so that no line end is rewritten and no Ctrl-Z byte
// ends piped input. False when that cannot be done, with `failure` saying
// which step failed and why. `null_device` is the device opened in place
// of a closed stream (the fault tests name one that cannot be opened).
bool PrepareStandardStreams(std::string& failure, const char* null_device = kNullDevice);

// Says that the program could not start, as an error line, on whatever
// stream takes it: standard error, or standard output when standard error
// cannot be written (closed, or itself the stream that could not be
// prepared). Nothing is said when neither can be written.
void WriteStartFailure(std::string_view message);

// Buffered writes to a file descriptor (a C runtime descriptor on Windows).
// The first failure (a full device, a closed pipe) is kept for ErrorNumber;
// what could not be written is dropped. A descriptor left non-blocking is
// waited on, not given up on.
class FdOutput : public OutputSink {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  ~FdOutput() override { Flush(); }
  void Write(std::string_view text) override;
  void Flush() override;
  int ErrorNumber() const override { return error_; }
  // On a Windows console, with console calls.
  void ClearScreen() override;
  bool IsTerminal() const override;

 private:
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

// Lines read from a stream that is not a terminal, as UTF-8: a byte order
// mark at the start of the input is dropped, and input marked as UTF-16 is
// decoded (PipedTextDecoder). A line longer than kMaxLineLength keeps its
// first kMaxLineLength bytes; the rest is dropped, so that memory stays
// bounded whatever the input holds.
class FdInput : public InputSource {
 public:
  static constexpr std::size_t kMaxLineLength = 64 * 1024;
  explicit FdInput(int fd) : fd_(fd) {}
  bool ReadLine(std::string& line) override;

 private:
  // Reads the next bytes of the stream into buffer_; false at its end.
  bool Fill();
  // Puts the next decoded text in buffer_; false once all has been taken.
  bool NextText();
  int fd_;
  std::string buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
  PipedTextDecoder decoder_;
  std::string raw_;  // the bytes read, before decoding
  bool decoder_finished_ = false;
};

#if !defined(_WIN32)
// The line editor over the bytes a terminal in raw mode sends, escape
// sequences and all, drawing the line with escape sequences on `echo`.
// Ctrl-C still interrupts. The terminal is put in raw mode by a RawTerminal
// for the whole dialogue.
class TerminalLineEditor : public InputSource {
 public:
  static constexpr std::size_t kMaxLineLength = LineEditor::kMaxLineLength;
  TerminalLineEditor(int in_fd, OutputSink& echo);
  ~TerminalLineEditor() override;
  bool ReadLine(std::string& line) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};
#endif

// Keeps the terminal of `fd` in the line editor's raw mode from before the
// first line is printed until it is destroyed, so that no key typed at a
// question, however early, reaches the terminal's own line editing (which
// would take a Ctrl-D at the start of a line for itself). The settings
// found are put back when it ends, and by handlers for every signal that
// ends the program (on Windows, every console control event: Ctrl-C,
// Ctrl-Break, the window closing), before that signal takes its usual
// effect; Ctrl-Z puts them back while the program is stopped. One at a
// time.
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

// Writes the text to standard error at once, unbuffered and without
// allocating: for an end of the program with no memory left.
void WriteToStandardErrorNow(std::string_view text);

// Standard error as an output that writes at once, unbuffered and without
// allocating, for WriteErrorLine at an end of the program with no memory
// left.
class StandardErrorNow : public OutputSink {
 public:
  void Write(std::string_view text) override { WriteToStandardErrorNow(text); }
};

// The program's dialogue on its standard streams, for one run: raw mode and
// the line editor when a person types at a terminal, plain lines otherwise;
// typed keys echoed on the terminal they come from, also when the dialogue
// itself is sent elsewhere. Raw mode is taken up before anything is
// printed, so that a key typed as soon as a question shows is the line
// editor's, and put back after the last output has been flushed.
class StandardConsole {
 public:
  StandardConsole();
  ~StandardConsole();
  StandardConsole(const StandardConsole&) = delete;
  StandardConsole& operator=(const StandardConsole&) = delete;

  InputSource& Input();
  OutputSink& Output();
  OutputSink& Errors();
  ConsoleOptions Options() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_TERMINAL_H_
