// A run over every file that a name with wildcards matches, where the
// program expands them itself (on Windows): one run per file, in turn.
#ifndef RFRETUNE_APP_MATCHING_RUNS_H_
#define RFRETUNE_APP_MATCHING_RUNS_H_

#include <functional>
#include <string>

#include "io/console.h"
#include "io/matching_files.h"

namespace rfretune {

using FileFinder = std::function<MatchingFiles(const std::string& pattern)>;
using FileRun = std::function<int(const std::string& name)>;

// Finds the files the pattern matches and runs each in turn, after a line
// on the console that names it ("File 2 of 3: NAME"), each with its own
// dialogue on the same console, so that piped answers are read in order.
// A file that fails does not stop the others. Returns the highest status of
// the runs. Nothing is run, and a line on `errors` says why, with status 1,
// when nothing matches, when the folder cannot be looked through, or when
// a folder part of the name holds a wildcard (only the last part may).
int RunEachMatchingFile(const std::string& pattern, Console& console, OutputSink& errors,
                        const FileFinder& find, const FileRun& run_file);

}  // namespace rfretune

#endif  // RFRETUNE_APP_MATCHING_RUNS_H_
