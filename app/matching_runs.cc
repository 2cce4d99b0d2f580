/*
 * Runs a per-file callback over each file a wildcard name matches, after checking the name and the
 * search; each refusal writes one line to `errors` and gives status 1.
 */
#include "app/matching_runs.h"

#include <algorithm>
#include <string_view>

#include "io/name_pattern.h"
#include "io/number_text.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

int Refuse(OutputSink& errors, const std::string& line) {
  WriteErrorLine(errors, line);
  return 1;
}

}  // namespace

int RunEachMatchingFile(const std::string& pattern, Console& console, OutputSink& errors,
                        const FileFinder& find, const FileRun& run_file) {
  const std::string shown = PrintableText(pattern);
  if (HoldsWildcard(std::string_view(pattern).substr(0, LastPartStart(pattern)))) {
    return Refuse(errors, "Cannot use " + shown +
                              ": * and ? are taken in the file's own name only, not in the "
                              "names of its folders");
  }
  const MatchingFiles matches = find(pattern);
  if (matches.error != 0) {
    return Refuse(
        errors, "Cannot look for files matching " + shown + ": " + SystemErrorText(matches.error));
  }
  if (matches.names.empty()) return Refuse(errors, "No file matches " + shown);
  const std::string count = std::to_string(matches.names.size());
  int status = 0;
  // The files run in the order the finder gives them, numbered from 1.
  for (std::size_t k = 0; k < matches.names.size(); ++k) {
    // A blank line between runs, none before the first.
    if (k > 0) console.PrintEmptyLine();
    console.PrintLine("File " + std::to_string(k + 1) + " of " + count + ": " +
                      PrintableText(matches.names[k]));
    // The highest status is kept and the loop goes on after a failure: statuses 0, 1, 0 give 1.
    status = std::max(status, run_file(matches.names[k]));
  }
  return status;
}

}  // namespace rfretune
