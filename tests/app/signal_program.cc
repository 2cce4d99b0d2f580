// A program that starts as rfretune starts (its standard streams prepared,
// the ending signals' handlers in place) and then does what its input lines
// say, answering each on standard output, so that a test can send a signal
// at a known moment:
//
//   register NAME   the file NAME is to be removed by an ending signal
//                   (answers "registered" or "not registered")
//   unregister      no longer                          ("unregistered")
//   hold            the ending signals are held off    ("held")
//   release         no longer                          ("released")
//   ping            "pong", to show the program still runs
#include <unistd.h>

#include <optional>
#include <string>

#include "io/signals.h"
#include "io/terminal.h"

namespace {

void Answer(const std::string& text) {
  const std::string line = text + "\n";
  (void)!write(STDOUT_FILENO, line.data(), line.size());
}

}  // namespace

int main() {
  using namespace rfretune;
  std::string failure;
  if (!PrepareStandardStreams(failure)) {
    WriteStartFailure(failure);
    return 1;
  }
  FdInput input(STDIN_FILENO);
  std::optional<RemoveOnEndingSignal> removal;
  std::optional<EndingSignalsHeld> held;
  std::string line;
  while (input.ReadLine(line)) {
    if (line.rfind("register ", 0) == 0) {
      removal.emplace(line.substr(9));
      Answer(removal->Registered() ? "registered" : "not registered");
    } else if (line == "unregister") {
      removal.reset();
      Answer("unregistered");
    } else if (line == "hold") {
      held.emplace();
      Answer("held");
    } else if (line == "release") {
      held.reset();
      Answer("released");
    } else if (line == "ping") {
      Answer("pong");
    }
  }
  return 0;
}
