// The one way a run changes a data file, and the one way it only looks at
// one.
//
// A changing run opens the file in a session (io/file_session.h), hands a
// copy of its image to the work (the batch, the Spotedit editor, a plan),
// and commits what the work changed: where the work asks, as the editor
// does after each accepted frequency, and once more when it ends. Before
// the first byte changes, whatever was printed must have reached its
// destination and the original is saved in a backup; if either cannot be
// done, the file stays as it was. Every failure ends in a message on
// standard error that says what became of the file.
#ifndef RFRETUNE_APP_CHANGING_RUN_H_
#define RFRETUNE_APP_CHANGING_RUN_H_

#include <functional>
#include <optional>
#include <string>

#include "formats/core/work_context.h"
#include "io/byte_image.h"
#include "io/console.h"
#include "io/file_calls.h"
#include "io/file_error.h"

namespace rfretune {

// The work of a changing run: true when it did what was asked (a batch
// finished, an editor session ended); false for a file it does not take,
// or when a commit failed.
using ChangeWork = std::function<bool(WorkContext& context)>;

// How a changing run ended.
struct ChangeOutcome {
  bool completed = false;
  // What made the file unusable, or a write fail; the message is already
  // on standard error.
  std::optional<FileError> file_error;
  // The changes the run counted (the TK-941 and .DAT batches, the editor).
  float change_count = 0;
};

// Runs the work on the file named `name`. With `backup`, the file is saved
// as NAME.bak before its first byte changes. Lines for standard error (the
// backup, notices, the failure) go to `errors`.
ChangeOutcome RunChangingWork(const std::string& name, bool backup, Console& console,
                              OutputSink& errors, FileCalls& file_calls, const ChangeWork& work);

// The whole run of one data file as its ending's type makes it: a name
// whose ending no type has, or a withdrawn type, gets its lines and leaves
// the file unopened; else the processing line, then the editor (when the
// type has one and the user asks for it) or the batch, and the report.
ChangeOutcome RunDataFile(const std::string& name, bool backup, Console& console,
                          OutputSink& errors, FileCalls& file_calls);

// Opens the file only to look at it and holds it, so that no run can
// change it meanwhile, while `work` makes the whole text from its image;
// lets it go, then prints the text: a reader that is slow to take the
// output (a pager) must not keep other runs from the file. `work` returns
// the text, and false with the text for standard error when it refuses.
// Returns the exit status.
int PrintFromFile(const std::string& name, Console& console, OutputSink& errors,
                  FileCalls& file_calls,
                  const std::function<bool(const ByteImage& image, std::string& text)>& work);

// Ends a run whose output was a listing, a report or the help: 1 when it
// could not be written.
int FinishOutput(Console& console, OutputSink& errors);

}  // namespace rfretune

#endif  // RFRETUNE_APP_CHANGING_RUN_H_
