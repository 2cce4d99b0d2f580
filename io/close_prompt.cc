/*
 * Decides whether a run waits for a key before its console window closes.
 */
#include "io/close_prompt.h"

namespace rfretune {

bool WaitsForKeyBeforeClosing(int processes_on_console, bool input_is_console) {
  // Zero (no console) or a shared console gives false, whatever the input.
  return processes_on_console == 1 && input_is_console;
}

}  // namespace rfretune
