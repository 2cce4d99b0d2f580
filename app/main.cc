#include <string>
#include <vector>

#include "app/program.h"
#include "io/terminal.h"

int main(int argc, char** argv) {
  using namespace rfretune;
  if (!PrepareStandardStreams()) return 1;
  return RunProgram(std::vector<std::string>(argv + 1, argv + argc), SystemFileCalls());
}
