/*
 * Runs the built program on POSIX for end-to-end tests, either on three pipes (PipedProgram) or on
 * a pseudo-terminal (PtyProgram). Each run forks, sets up the child's standard streams, resets its
 * signals and calls execv, with exit status 127 if execv fails. PipedProgram polls stdout and
 * stderr into done_ until both reach end of file, then reaps the child in End. PtyProgram gathers
 * everything the terminal shows into screen_, which WaitFor and Count search, and SettingsAsBefore
 * compares the terminal's settings with those read before the fork. FileHolder keeps an exclusive
 * non-blocking flock on a file for as long as it lives.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune::testing {
namespace {


// Waits for the program's end (or, with WNOHANG, looks whether it has
// ended) and keeps its status in `done`; true once it has ended.
bool Reap(pid_t pid, Finished& done, int options = 0) {
  int raw = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so this returns false and leaves
  // `done` untouched.
  if (waitpid(pid, &raw, options) != pid) return false;
  if (WIFEXITED(raw)) done.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) done.signal = WTERMSIG(raw);
  return true;
}

// The pointers point into the strings of `arguments`, so that vector must outlive every use of the
// result; execv needs the trailing nullptr.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// Appends what is ready on `fd` within the time; false once it has ended.
bool ReadReady(int fd, std::string& text, int milliseconds) {
  pollfd ready{fd, POLLIN, 0};
  // A timeout or a poll error counts as still open; only a read of 0 bytes or a failed read
  // reports the end.
  if (poll(&ready, 1, milliseconds) <= 0) return true;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  text.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// Sets up one standard stream in the child; `pipe_end` is the child's end.
void ChildStream(int fd, Stream how, int pipe_end) {
  switch (how) {
    case Stream::kPipe:
    case Stream::kBrokenPipe:
      dup2(pipe_end, fd);
      break;
    case Stream::kNonBlockingPipe:
      dup2(pipe_end, fd);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      break;
    case Stream::kClosed:
      close(fd);
      break;
    case Stream::kFull:
      // Every write to /dev/full fails with "no space left on device".
      dup2(open("/dev/full", O_WRONLY), fd);
      break;
  }
}

// The program starts with every signal at its usual action and none
// blocked, whatever the test itself was started with (a shell starts
// background jobs with SIGINT and SIGQUIT ignored, and the program keeps
// a signal it finds ignored).
void UsualSignals() {
  // signal() refuses SIGKILL and SIGSTOP and leaves them as they are; the loop also covers the
  // real-time numbers below NSIG.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

bool StreamAvailable(Stream, std::string&) { return true; }

std::string IoErrorText() { return "Input/output error"; }

std::string BrokenPipeText() { return "Broken pipe"; }

PipedProgram::PipedProgram(const Launch& launch) {
  // Input the program never reads must not end the test.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments = launch.arguments;
  // argv[0] doubles as the path that execv runs.
  arguments.insert(arguments.begin(), launch.program);
  // Close-on-exec: programs started at once from other threads must not
  // inherit this one's pipes, or none of them sees its input end.
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return;
  }
  // With the read end closed before the fork, no process holds it, so the program's writes to that
  // stream find no reader.
  if (launch.out == Stream::kBrokenPipe) close(out[0]);
  if (launch.err == Stream::kBrokenPipe) close(err[0]);
  pid_ = fork();
  if (pid_ == 0) {
    // Closed streams are closed last, so that no other descriptor takes
    // their numbers before the program starts.
    int low[2] = {-1, -1};
    for (int& fd : low) fd = open("/dev/null", O_RDONLY);
    // A closed stream first gets its pipe, so its number stays taken until the closes below.
    ChildStream(STDIN_FILENO, launch.in == Stream::kClosed ? Stream::kPipe : launch.in, in[0]);
    ChildStream(STDOUT_FILENO, launch.out == Stream::kClosed ? Stream::kPipe : launch.out, out[1]);
    ChildStream(STDERR_FILENO, launch.err == Stream::kClosed ? Stream::kPipe : launch.err, err[1]);
    // Descriptors at 0 to 2 are the program's streams by now, so only higher numbers are closed.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], low[0], low[1]}) {
      if (fd > STDERR_FILENO) close(fd);
    }
    if (launch.in == Stream::kClosed) close(STDIN_FILENO);
    if (launch.out == Stream::kClosed) close(STDOUT_FILENO);
    if (launch.err == Stream::kClosed) close(STDERR_FILENO);
    // putenv keeps the pointer it is given, so the strdup copy must stay alive until execv
    // replaces the process.
    for (const std::string& setting : launch.environment) putenv(strdup(setting.c_str()));
    UsualSignals();
    if (launch.max_open_files > 0) {
      const rlim_t limit = static_cast<rlim_t>(launch.max_open_files);
      const rlimit files{limit, limit};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    auto argv = Argv(arguments);
    execv(argv[0], argv.data());
    // _exit skips the forked copy's atexit handlers and stdio flushes.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  // -1 marks a stream that has already ended, so ReadSome and End skip it.
  out_ = launch.out == Stream::kBrokenPipe ? -1 : out[0];
  err_ = launch.err == Stream::kBrokenPipe ? -1 : err[0];
}

PipedProgram::~PipedProgram() {
  if (pid_ > 0) {
    // End reaps the killed child; because End sets pid_ to -1, a second pass does nothing.
    kill(pid_, SIGKILL);
    End();
  }
  CloseInput();
}

void PipedProgram::Send(const std::string& text) {
  // The (void)! silences the unused-result warning; short or failed writes are dropped.
  if (in_ >= 0) (void)!write(in_, text.data(), text.size());
}

void PipedProgram::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void PipedProgram::ReadSome(int milliseconds) {
  for (auto [fd, text] : {std::pair{&out_, &done_.output}, std::pair{&err_, &done_.errors}}) {
    // Each stream may wait the full time, so one call can take twice `milliseconds`.
    if (*fd >= 0 && !ReadReady(*fd, *text, milliseconds)) {
      close(*fd);
      *fd = -1;
    }
  }
}

bool PipedProgram::WaitForOutput(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (done_.output.find(text) == std::string::npos) {
    // Once stdout has ended, no more output can arrive.
    if (std::chrono::steady_clock::now() > deadline || out_ < 0) return false;
    ReadSome(20);
  }
  return true;
}

void PipedProgram::Signal(int number) {
  if (pid_ > 0) kill(pid_, number);
}

Finished PipedProgram::End(bool close_input) {
  if (close_input) CloseInput();
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  bool ended = pid_ <= 0;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    if (out_ >= 0 || err_ >= 0) {
      ReadSome(50);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is reaped only after both pipes end. A process that keeps stdout open after the
    // program exits keeps this loop going until the deadline.
    ended = out_ < 0 && err_ < 0 && Reap(pid_, done_, WNOHANG);
  }
  if (!ended) {
    ADD_FAILURE() << "the program did not end within " << kLongestRun.count()
                  << " s and was killed; its output so far:\n"
                  << done_.output << "\n" << done_.errors;
    kill(pid_, SIGKILL);
    Reap(pid_, done_);
  }
  for (int* fd : {&out_, &err_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  pid_ = -1;
  return done_;
}

FileHolder::FileHolder(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // LOCK_NB makes flock fail at once if another holder has the lock; held_ then stays false.
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle_ = fd;
    held_ = true;
  } else if (fd >= 0) {
    close(fd);
  }
}

FileHolder::~FileHolder() {
  if (held_) close(static_cast<int>(handle_));
}

PtyProgram::PtyProgram(std::vector<std::string> arguments, bool non_blocking) {
  arguments.insert(arguments.begin(), RFRETUNE_BINARY);
  winsize size{24, 80, 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  // before_ is read before the child runs, so it holds the settings as openpty left them.
  tcgetattr(slave_, &before_);
  pid_ = fork();
  if (pid_ == 0) {
    // setsid gives the child a new session without a terminal, which TIOCSCTTY needs. The slave
    // then becomes its controlling terminal, so a typed Ctrl-C reaches it as SIGINT.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    // O_NONBLOCK belongs to the slave's open file description, which descriptors 1 and 2 share.
    if (non_blocking) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    close(master_);
    close(slave_);
    UsualSignals();
    auto argv = Argv(arguments);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  // finished_ is set only when End has reaped the child.
  if (pid_ > 0 && !finished_) {
    kill(pid_, SIGKILL);
    Finished ignored;
    Reap(pid_, ignored);
  }
  if (master_ >= 0) close(master_);
  // The test keeps its own copy of slave_ open so that SettingsAsBefore can read it after the
  // program ends.
  close(slave_);
}

bool PtyProgram::WaitFor(const std::string& text, int times) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (Count(text) < times) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The master has ended or failed, so nothing more can come; the text already read decides the
    // result.
    if (!ReadReady(master_, screen_, 50)) return Count(text) >= times;
  }
  return true;
}

void PtyProgram::Type(const std::string& keys) {
  (void)!write(master_, keys.data(), keys.size());
  // A lone Esc is told from the start of a key sequence by the pause after
  // it, which only keys that end in Esc need.
  if (!keys.empty() && keys.back() == '\x1b') {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

Finished PtyProgram::End() {
  // The wait is limited by kPatience. On timeout, done keeps its defaults and finished_ stays
  // false, so the destructor kills the child.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int raw = 0;
  pid_t ended = 0;
  while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
    Drain(50);
    ended = waitpid(pid_, &raw, WNOHANG);
  }
  // Drain(0) picks up what was already buffered when the child ended.
  Drain(0);
  Finished done;
  if (ended == pid_) {
    finished_ = true;
    if (WIFEXITED(raw)) done.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) done.signal = WTERMSIG(raw);
  }
  done.output = screen_;
  return done;
}

void PtyProgram::Drain(int milliseconds) {
  if (master_ < 0) return;
  pollfd ready{master_, POLLIN, 0};
  // Reads until nothing more arrives within `milliseconds`.
  while (poll(&ready, 1, milliseconds) > 0) {
    char buffer[1024];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return;
    screen_.append(buffer, static_cast<std::size_t>(got));
  }
}

void PtyProgram::Signal(int number) { kill(pid_, number); }

void PtyProgram::Hangup() {
  // Closing the master is how a hang-up of the terminal reaches the program.
  close(master_);
  master_ = -1;
}

int PtyProgram::Count(const std::string& text) const {
  int count = 0;
  // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = screen_.find(text); at != std::string::npos;
       at = screen_.find(text, at + 1)) {
    ++count;
  }
  return count;
}

bool PtyProgram::SettingsAsBefore() const {
  termios after{};
  tcgetattr(slave_, &after);
  // Only the four flag words and the control characters are compared, not the line speeds.
  return after.c_lflag == before_.c_lflag && after.c_iflag == before_.c_iflag &&
         after.c_oflag == before_.c_oflag && after.c_cflag == before_.c_cflag &&
         std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) == 0;
}

}  // namespace rfretune::testing
