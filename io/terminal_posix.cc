#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "io/cell_width.h"
#include "io/signals.h"
#include "io/system_error.h"
#include "io/terminal.h"

namespace rfretune {
namespace {

// The terminal's own settings, and the raw ones of the dialogue. Signal
// handlers need them, so they live here rather than in an object.
struct TerminalState {
  int fd = -1;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t raw_active = 0;
};
TerminalState terminal_state;

void PutBackSettings() {
  if (terminal_state.fd >= 0) tcsetattr(terminal_state.fd, TCSANOW, &terminal_state.saved);
}

// Ctrl-Z: put the terminal back while stopped, and take up raw mode again
// when continued.
void OnStopSignal(int) {
  PutBackSettings();
  raise(SIGSTOP);
  if (terminal_state.raw_active) tcsetattr(terminal_state.fd, TCSANOW, &terminal_state.raw);
}

// A descriptor left non-blocking by whoever started the program says "try
// again" when nothing is there yet: that is waited out, never taken as the
// end of the input or a failed write.
bool WaitUntilReady(int fd, short events) {
  pollfd wait_for{fd, events, 0};
  for (;;) {
    const int ready = poll(&wait_for, 1, -1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// read(), retried when interrupted and waited on when not ready.
ssize_t ReadRetrying(int fd, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = read(fd, buffer, count);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(fd, POLLIN)) continue;
    return -1;
  }
}

int ReadKey(int fd) {
  unsigned char byte;
  return ReadRetrying(fd, &byte, 1) == 1 ? byte : -1;
}

// A key that follows Esc within this time belongs to an escape sequence;
// otherwise Esc was pressed alone.
int ReadKeyWithin(int fd, int milliseconds) {
  pollfd wait_for{fd, POLLIN, 0};
  if (poll(&wait_for, 1, milliseconds) <= 0) return -1;
  return ReadKey(fd);
}

// Reads what follows an Esc: "[" or "O" sequences for the arrow, Home, End
// and Delete keys; anything else is Esc alone, and a key that followed it
// at once (typed ahead or pasted) is left in `next_key` rather than lost.
EditKey ReadEscapeSequence(int fd, int& next_key) {
  const int introducer = ReadKeyWithin(fd, 50);
  if (introducer != '[' && introducer != 'O') {
    next_key = introducer;
    return EditKey::kErase;
  }
  std::string parameter;
  for (int guard = 0; guard < 16; ++guard) {
    const int c = ReadKeyWithin(fd, 50);
    if (c < 0) return EditKey::kUnknown;
    if (c >= 0x40 && c <= 0x7E) {
      switch (c) {
        case 'D':
          return EditKey::kLeft;
        case 'C':
          return EditKey::kRight;
        case 'H':
          return EditKey::kHome;
        case 'F':
          return EditKey::kEnd;
        case '~':
          if (parameter == "1" || parameter == "7") return EditKey::kHome;
          if (parameter == "4" || parameter == "8") return EditKey::kEnd;
          if (parameter == "3") return EditKey::kDelete;
          return EditKey::kUnknown;
        default:
          return EditKey::kUnknown;
      }
    }
    parameter += static_cast<char>(c);
  }
  return EditKey::kUnknown;
}

std::string MoveLeft(std::size_t columns) {
  return columns == 0 ? "" : "\x1b[" + std::to_string(columns) + "D";
}

// The keys of a terminal in raw mode: bytes, and escape sequences for the
// arrow, Home, End and Delete keys.
class TerminalKeys : public KeySource {
 public:
  explicit TerminalKeys(int fd) : fd_(fd) {}
  KeyPress NextKey() override {
    const int c = next_key_ >= 0 ? std::exchange(next_key_, -1) : ReadKey(fd_);
    if (c < 0) return {EditKey::kGone};  // the terminal is gone
    if (c == '\r' || c == '\n') return {EditKey::kEnter};
    if (c == 0x04) return {EditKey::kEndOfInput};  // Ctrl-D
    if (c == 0x7F || c == 0x08) return {EditKey::kBackspace};
    if (c == '\t') return {EditKey::kTab};
    if (c == 0x1B) return {ReadEscapeSequence(fd_, next_key_)};
    if (c < 0x20) return {EditKey::kIgnored};  // other control keys mean nothing here
    return {EditKey::kCharacter, static_cast<char>(c)};
  }

 private:
  int fd_;
  int next_key_ = -1;  // a key read ahead after a lone Esc
};

// The line drawn on a terminal with escape sequences. The cursor moves by
// cells, not bytes, so the line as last shown is kept to count them.
class EscapeSequenceScreen : public LineScreen {
 public:
  explicit EscapeSequenceScreen(OutputSink& echo) : echo_(echo) {}
  void StartLine() override { shown_.clear(); }
  void Echo(char byte) override {
    shown_ += byte;
    echo_.Write(std::string(1, byte));
    echo_.Flush();
  }
  void Redraw(const std::string& line, std::size_t old_cursor, std::size_t cursor) override {
    const std::string_view shown_before(shown_.data(), std::min(old_cursor, shown_.size()));
    echo_.Write(MoveLeft(CellsOf(shown_before)) + line + "\x1b[K" +
                MoveLeft(CellsOf(std::string_view(line).substr(cursor))));
    echo_.Flush();
    shown_ = line;
  }
  void Bell() override {
    echo_.Write("\a");
    echo_.Flush();
  }

 private:
  OutputSink& echo_;
  std::string shown_;  // the line as it stands on the screen
};

}  // namespace

void FdOutput::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size() && error_ == 0) {
    const ssize_t put = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               WaitUntilReady(fd_, POLLOUT)) {
      continue;
    } else {
      error_ = put < 0 ? errno : EIO;
    }
  }
  buffer_.clear();
}

void FdOutput::ClearScreen() { OutputSink::ClearScreen(); }

bool FdOutput::IsTerminal() const { return isatty(fd_) == 1; }

bool FdInput::Fill() {
  if (ended_) return false;
  buffer_.resize(64 * 1024);
  const ssize_t got = ReadRetrying(fd_, buffer_.data(), buffer_.size());
  if (got <= 0) {
    ended_ = true;
    buffer_.clear();
    position_ = 0;
    return false;
  }
  buffer_.resize(static_cast<std::size_t>(got));
  position_ = 0;
  return true;
}

struct TerminalLineEditor::Parts {
  Parts(int in_fd, OutputSink& echo) : keys(in_fd), screen(echo), editor(keys, screen) {}
  TerminalKeys keys;
  EscapeSequenceScreen screen;
  LineEditor editor;
};

TerminalLineEditor::TerminalLineEditor(int in_fd, OutputSink& echo)
    : parts_(std::make_unique<Parts>(in_fd, echo)) {}

TerminalLineEditor::~TerminalLineEditor() = default;

bool TerminalLineEditor::ReadLine(std::string& line) { return parts_->editor.ReadLine(line); }

bool PrepareStandardStreams(std::string& failure, const char* null_device) {
  constexpr const char* kStreamNames[] = {"standard input", "standard output", "standard error"};
  // First, so that a failure can be told on a pipe whose reader has gone.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the one just found closed.
    const int opened = open(null_device, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    const std::string step = std::string(kStreamNames[fd]) + " is closed, and " + null_device;
    if (opened < 0) {
      failure = step + " cannot be opened in its place: " + SystemErrorText(errno);
    } else {
      close(opened);
      failure = step + " was opened as descriptor " + std::to_string(opened) + ", not " +
                std::to_string(fd);
    }
    return false;
  }
  InstallEndingSignalHandlers();
  return true;
}

void WriteStartFailure(std::string_view message) {
  TextOutput lines;
  WriteErrorLine(lines, message);
  const std::string& text = lines.Text();
  for (const int fd : {STDERR_FILENO, STDOUT_FILENO}) {
    ssize_t put;
    do {
      put = write(fd, text.data(), text.size());
    } while (put < 0 && errno == EINTR);
    if (put > 0) return;
  }
}

RawTerminal::RawTerminal(int fd) {
  if (tcgetattr(fd, &terminal_state.saved) != 0) return;
  terminal_state.raw = terminal_state.saved;
  // Keys arrive one by one without echo; ISIG stays so that Ctrl-C still
  // interrupts, and output processing stays as it was.
  terminal_state.raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  terminal_state.raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  terminal_state.raw.c_cc[VMIN] = 1;
  terminal_state.raw.c_cc[VTIME] = 0;

  // The handlers are in place before raw mode is taken up, so that no
  // signal can find the terminal raw with nobody to put it back. (The
  // program has put the ending signals' handlers in place at its start;
  // this is for any other user of a RawTerminal.)
  InstallEndingSignalHandlers();
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStopSignal;
  EndingSignalsHeld held;
  sigaction(SIGTSTP, &action, nullptr);
  terminal_state.fd = fd;
  terminal_state.raw_active = 1;
  tcsetattr(fd, TCSADRAIN, &terminal_state.raw);
}

RawTerminal::~RawTerminal() {
  if (terminal_state.fd < 0) return;
  EndingSignalsHeld held;
  terminal_state.raw_active = 0;
  PutBackSettings();
  terminal_state.fd = -1;
}

void RestoreTerminalNow() { PutBackSettings(); }

int TerminalWidth(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void WriteToStandardErrorNow(std::string_view text) {
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

struct StandardConsole::Parts {
  bool typed_at_terminal = isatty(STDIN_FILENO) == 1;
  bool output_is_terminal = isatty(STDOUT_FILENO) == 1;
  std::optional<RawTerminal> raw_terminal;
  FdOutput output{STDOUT_FILENO};
  FdOutput errors{STDERR_FILENO};
  // Typed keys are echoed on the terminal they come from, also when the
  // dialogue itself is sent elsewhere.
  FdOutput terminal_echo{STDIN_FILENO};
  std::unique_ptr<InputSource> input;
};

StandardConsole::StandardConsole() : parts_(std::make_unique<Parts>()) {
  Parts& parts = *parts_;
  if (parts.typed_at_terminal) {
    parts.raw_terminal.emplace(STDIN_FILENO);
    parts.input = std::make_unique<TerminalLineEditor>(
        STDIN_FILENO, parts.output_is_terminal ? parts.output : parts.terminal_echo);
  } else {
    parts.input = std::make_unique<FdInput>(STDIN_FILENO);
  }
}

StandardConsole::~StandardConsole() = default;

InputSource& StandardConsole::Input() { return *parts_->input; }
OutputSink& StandardConsole::Output() { return parts_->output; }
OutputSink& StandardConsole::Errors() { return parts_->errors; }

ConsoleOptions StandardConsole::Options() const {
  const int width = TerminalWidth(parts_->output_is_terminal ? STDOUT_FILENO : STDIN_FILENO);
  return ConsoleOptions{parts_->typed_at_terminal, parts_->output_is_terminal, width, 0};
}

}  // namespace rfretune
