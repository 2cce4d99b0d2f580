// When a run ends by waiting for a key: only alone on a console window of
// its own, with someone at that console.
#include "io/close_prompt.h"

#include <gtest/gtest.h>

namespace rfretune {
namespace {

TEST(ClosePromptTest, WaitsOnlyAloneOnItsConsoleWithInputFromIt) {
  const struct {
    const char* started;
    int processes_on_console;
    bool input_is_console;
    bool waits;
  } cases[] = {
      {"by a double click, or a file dropped on it", 1, true, true},
      {"from cmd or PowerShell", 2, true, false},
      {"from a script that cmd runs, itself run from a shell", 3, true, false},
      {"alone, with input from a file or a pipe", 1, false, false},
      {"from cmd, with input from a pipe", 2, false, false},
      {"with no console at all", 0, false, false},
      {"when the console cannot be asked", 0, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WaitsForKeyBeforeClosing(c.processes_on_console, c.input_is_console), c.waits)
        << c.started;
  }
}

}  // namespace
}  // namespace rfretune
