#include "app/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "app/run_flow.h"
#include "io/terminal.h"

namespace rfretune {
namespace {

constexpr char kOutOfMemory[] = "Out of memory\n";
volatile std::sig_atomic_t out_of_memory = 0;

void OnAllocationFailure() {
  out_of_memory = 1;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

// With memory gone entirely, even the exception cannot be made and the run
// ends here instead of unwinding. The data file needs nothing: it is only
// written by a flush, and no flush allocates once it has begun writing.
[[noreturn]] void OnTerminate() {
  if (out_of_memory) {
    RestoreTerminalNow();
    (void)!write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1);
    _exit(1);
  }
  std::abort();
}

int Run(const std::vector<std::string>& arguments, FileCalls& file_calls) {
  const bool typed_at_terminal = isatty(STDIN_FILENO) == 1;
  const bool output_is_terminal = isatty(STDOUT_FILENO) == 1;
  // Raw mode is taken up before anything is printed, so that a key typed as
  // soon as a question shows is the line editor's.
  std::optional<RawTerminal> raw_terminal;
  if (typed_at_terminal) raw_terminal.emplace(STDIN_FILENO);
  FdOutput output(STDOUT_FILENO);
  FdOutput errors(STDERR_FILENO);
  // Typed keys are echoed on the terminal they come from, also when the
  // dialogue itself is sent elsewhere.
  FdOutput terminal_echo(STDIN_FILENO);

  std::unique_ptr<InputSource> input;
  if (typed_at_terminal) {
    input = std::make_unique<TerminalLineEditor>(STDIN_FILENO,
                                                 output_is_terminal ? output : terminal_echo);
  } else {
    input = std::make_unique<FdInput>(STDIN_FILENO);
  }
  const int width = TerminalWidth(output_is_terminal ? STDOUT_FILENO : STDIN_FILENO);
  Console console(*input, output, ConsoleOptions{typed_at_terminal, output_is_terminal, width, 0});
  return RunFlow(arguments, console, errors, file_calls);
}

}  // namespace

int RunProgram(int argc, char** argv, FileCalls& file_calls) {
  std::set_new_handler(OnAllocationFailure);
  std::set_terminate(OnTerminate);
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc), file_calls);
  } catch (const std::bad_alloc&) {
    // Every edit accepted so far is already in the file, and a batch
    // writes nothing until it has finished: the file is whole either way.
    (void)!write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1);
    return 1;
  }
}

}  // namespace rfretune
