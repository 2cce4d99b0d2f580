// "Press any key to close . . .": a program started by a double click in
// Explorer, or by dropping a data file on it, has a console window of its
// own, which closes the moment the program ends, before anyone has read
// its last lines. There, and only there, the run ends by waiting for a key.
#ifndef RFRETUNE_IO_CLOSE_PROMPT_H_
#define RFRETUNE_IO_CLOSE_PROMPT_H_

namespace rfretune {

inline constexpr char kClosePrompt[] = "Press any key to close . . .";

// Whether the run waits for a key before it ends: when the program is the
// only process on its console (nobody else, no cmd, PowerShell or script,
// will go on showing the window once it ends) and reads its standard input
// from that console (someone is there to press a key; input from a pipe or
// a file means a script runs it). `processes_on_console` is 0 when the
// program has no console.
bool WaitsForKeyBeforeClosing(int processes_on_console, bool input_is_console);

#if defined(_WIN32)
// Asks the console whether the run waits, and if it does, shows kClosePrompt
// on the console and waits for a key (not a Shift, Ctrl or Alt alone). The
// window closed meanwhile, or Ctrl-Break, ends the program with `status`,
// the run's own exit status.
void WaitForKeyIfTheWindowWouldClose(int status);
#else
// A terminal window stays open after the program: nothing to wait for.
inline void WaitForKeyIfTheWindowWouldClose(int) {}
#endif

}  // namespace rfretune

#endif  // RFRETUNE_IO_CLOSE_PROMPT_H_
