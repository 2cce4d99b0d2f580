// What runs the program the same way on both systems, over each system's
// own PipedProgram.
#include "tests/app/program_run.h"

#include <thread>

#include "tests/support/test_support.h"

namespace rfretune::testing {

Finished RunLaunch(const Launch& launch, const std::string& input) {
  PipedProgram program(launch);
  // Input larger than a pipe holds is written while the output is read.
  std::thread feeder([&] {
    program.Send(input);
    program.CloseInput();
  });
  Finished done = program.End(/*close_input=*/false);
  feeder.join();
  return done;
}

Finished RunPiped(std::vector<std::string> arguments, const std::string& input) {
  return RunLaunch(Launch{.arguments = std::move(arguments)}, input);
}

std::vector<std::uint8_t> DemoBytes(const std::string& name) {
  return ReadFileBytes(std::string(RFRETUNE_DEMO_DIR "/") + name);
}

}  // namespace rfretune::testing
