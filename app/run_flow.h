// The program's one driver: banner, choice of the data file, dispatch.
#ifndef RFRETUNE_APP_RUN_FLOW_H_
#define RFRETUNE_APP_RUN_FLOW_H_

#include <string>
#include <vector>

#include "io/console.h"
#include "io/file_calls.h"

namespace rfretune {

// Runs one data file as its ending's file type makes the run, and returns
// the exit status: 0 when the run did what was asked (or the user gave no name), 1 when it did
// not. File errors, and output that could not be written, are reported on
// `errors`. The data file is read and written through `file_calls`.
int RunFlow(const std::vector<std::string>& arguments, Console& console, OutputSink& errors,
            FileCalls& file_calls = SystemFileCalls());

}  // namespace rfretune

#endif  // RFRETUNE_APP_RUN_FLOW_H_
