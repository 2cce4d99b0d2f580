#include <string>
#include <vector>

#include "app/program.h"
#include "io/terminal.h"

#if defined(_WIN32)
#include "io/wide_text.h"

// Windows hands the arguments over in UTF-16; the program works in UTF-8,
// and the data file's name goes back to UTF-16 only to be opened.
int wmain(int argc, wchar_t** argv) {
  using namespace rfretune;
  if (!StartProgram()) return 1;
  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunProgram(argc, pointers.data(), SystemFileCalls());
}
#else
int main(int argc, char** argv) {
  using namespace rfretune;
  if (!StartProgram()) return 1;
  return RunProgram(argc, argv, SystemFileCalls());
}
#endif
