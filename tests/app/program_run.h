// The built program run as a user runs it: through pipes, with standard
// streams closed or pointing at a full device, and on a pseudo-terminal
// that types with the editing keys and interrupts. On Windows the program
// runs through pipes only (program_run_windows.cc): a pseudo-terminal, a
// full device and non-blocking pipes are Linux things.
#ifndef RFRETUNE_TESTS_APP_PROGRAM_RUN_H_
#define RFRETUNE_TESTS_APP_PROGRAM_RUN_H_

#if !defined(_WIN32)
#include <sys/types.h>
#include <termios.h>
#endif

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rfretune::testing {

// How long a test waits for output it expects, and for a run to end: a run
// that has not ended by then never will, and is killed with the test failed.
inline constexpr auto kPatience = std::chrono::seconds(10);
inline constexpr auto kLongestRun = std::chrono::seconds(60);

struct Finished {
  int status = -1;  // exit status, or -1 when ended by a signal (Linux only)
  int signal = 0;
  std::string output;
  std::string errors;
};

// What a standard stream of the program is.
enum class Stream {
  kPipe,             // a pipe to or from the test
  kNonBlockingPipe,  // the same, left in non-blocking mode
  kClosed,           // not open at all
  kFull,             // /dev/full: every write fails with ENOSPC
  kBrokenPipe,       // a pipe whose reader has gone: writes fail with EPIPE
};

// The system's words for a failing disk, and for a pipe whose reader has
// gone. (Windows and Wine word their messages differently: on Windows the
// test asks the system.)
std::string IoErrorText();
std::string BrokenPipeText();

// Whether a stream of that kind can be given to a program on this system;
// when not, `why` says so.
bool StreamAvailable(Stream stream, std::string& why);

struct Launch {
  std::vector<std::string> arguments = {};
  std::string program = RFRETUNE_BINARY;
  // NAME=VALUE settings added to the environment.
  std::vector<std::string> environment = {};
  Stream in = Stream::kPipe;
  Stream out = Stream::kPipe;
  Stream err = Stream::kPipe;
  // On Linux, the most descriptors the program may have open
  // (RLIMIT_NOFILE); 0 leaves the test's own limit.
  int max_open_files = 0;
};

// A running program whose piped input the test feeds as it goes.
class PipedProgram {
 public:
  explicit PipedProgram(const Launch& launch);
  ~PipedProgram();
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  void Send(const std::string& text);
  void CloseInput();
  // Reads standard output until `text` has appeared, or ten seconds pass.
  bool WaitForOutput(const std::string& text);
  // Closes the input (unless another thread still feeds it) and waits for
  // the end, keeping what is still printed.
  Finished End(bool close_input = true);
#if !defined(_WIN32)
  void Signal(int number);
#endif

 private:
#if defined(_WIN32)
  struct Running;
  std::unique_ptr<Running> running_;
#else
  void ReadSome(int milliseconds);
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
#endif
  Finished done_;
};

// Holds a file as another user of it would while it lives: on Linux
// another run, by the file's lock; on Windows another program that has it
// open for writing.
class FileHolder {
 public:
  explicit FileHolder(const std::string& name);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  bool Holds() const { return held_; }

 private:
  bool held_ = false;
  std::intptr_t handle_ = -1;  // a descriptor, or a Windows handle
};

// The bytes of a file of the demo folder, such as "radio.910".
std::vector<std::uint8_t> DemoBytes(const std::string& name);

// Runs the program to its end with `input` on a pipe as its standard input.
Finished RunPiped(std::vector<std::string> arguments, const std::string& input);
Finished RunLaunch(const Launch& launch, const std::string& input);

#if !defined(_WIN32)
// A program on a pseudo-terminal, with the terminal side kept open by the
// test so that its settings can be compared after the program has gone.
class PtyProgram {
 public:
  explicit PtyProgram(std::vector<std::string> arguments, bool non_blocking = false);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads the screen until `text` has appeared `times` times, or ten
  // seconds pass.
  bool WaitFor(const std::string& text, int times = 1);
  void Type(const std::string& keys);
  // Waits for the program to end, keeping what it still prints.
  Finished End();
  void Signal(int number);
  // Closes the terminal as a window closing would: the program gets SIGHUP.
  void Hangup();
  bool SettingsAsBefore() const;
  const std::string& Screen() const { return screen_; }

 private:
  void Drain(int milliseconds);
  int Count(const std::string& text) const;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool finished_ = false;
  termios before_{};
  std::string screen_;
};
#endif

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_APP_PROGRAM_RUN_H_
