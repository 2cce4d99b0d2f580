#include <string>
#include <vector>

#include "app/program.h"
#include "io/terminal.h"

int main(int argc, char** argv) {
  using namespace rfretune;
  if (!PrepareStandardStreams()) return 1;
  return RunProgram(argc, argv, SystemFileCalls());
}
