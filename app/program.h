// The whole program around the run flow: the console on the real standard
// streams and terminal, and the end of the run whatever way it comes.
#ifndef RFRETUNE_APP_PROGRAM_H_
#define RFRETUNE_APP_PROGRAM_H_

#include "io/file_calls.h"
#include "io/terminal.h"

namespace rfretune {

// What a run says when memory runs out.
inline constexpr char kOutOfMemory[] = "Out of memory";

// Prepares the standard streams (PrepareStandardStreams) before anything
// else is done. When a step fails, says which on whatever standard stream
// can be written and returns false: the program then ends with status 1.
// `null_device` is the device a closed stream is opened on.
bool StartProgram(const char* null_device = kNullDevice);

// Runs the program with main's arguments and returns the exit status. Call
// StartProgram first. A run on a console window of its own (a double click
// in Explorer) waits for a key before it returns, so that its last lines
// can be read (io/close_prompt.h).
int RunProgram(int argc, char** argv, FileCalls& file_calls);

}  // namespace rfretune

#endif  // RFRETUNE_APP_PROGRAM_H_
