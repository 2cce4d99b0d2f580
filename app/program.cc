#include "app/program.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/run_flow.h"
#include "io/close_prompt.h"
#include "io/terminal.h"

namespace rfretune {
namespace {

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
    StandardErrorNow errors;
    WriteErrorLine(errors, kOutOfMemory);
    std::_Exit(1);
  }
  std::abort();
}

int Run(const std::vector<std::string>& arguments, FileCalls& file_calls) {
  StandardConsole standard;
  Console console(standard.Input(), standard.Output(), standard.Options());
  return RunFlow(arguments, console, standard.Errors(), file_calls);
}

}  // namespace

bool StartProgram(const char* null_device) {
  std::string failure;
  if (PrepareStandardStreams(failure, null_device)) return true;
  WriteStartFailure("Cannot start: " + failure);
  return false;
}

int RunProgram(int argc, char** argv, FileCalls& file_calls) {
  std::set_new_handler(OnAllocationFailure);
  std::set_terminate(OnTerminate);
  int status = 1;
  try {
    status = Run(std::vector<std::string>(argv + 1, argv + argc), file_calls);
  } catch (const std::bad_alloc&) {
    // Every edit accepted so far is already in the file, and a batch
    // writes nothing until it has finished: the file is whole either way.
    StandardErrorNow errors;
    WriteErrorLine(errors, kOutOfMemory);
  }
  // The console is back as it was found, and every line is out.
  WaitForKeyIfTheWindowWouldClose(status);
  return status;
}

}  // namespace rfretune
