#include "app/run_flow.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/extension_table.h"
#include "app/image_run.h"
#include "app/matching_runs.h"
#include "app/options.h"
#include "formats/core/handler.h"
#include "formats/core/listing.h"
#include "formats/core/plan_reader.h"
#include "io/command_line.h"
#include "io/name_pattern.h"
#include "io/number_text.h"
#include "io/plan_text.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

constexpr const char* kBanner[] = {
    "     RFRETUNE binary auto-converter, Kenwood 900MHz radios (c) rfretune project",
    "     Latest information: README.md of the rfretune project",
    "",
    "     Supports the following   : TK-431     (KPG16D)  ",
    "                                TK-941/940 (KPG25D) with Spotedit.",
    "                                TK-481/981 (KPG49D) with Spotedit.",
    "                                TK-481     (KPG35D) with Spotedit.",
    "                  (800mhz Only) TK-930/HD  (KPG5D)  ",
    "",
    "                     WINdows Ver. 7 support                         09-07-2011",
    "",
    "",
};

constexpr const char* kNameQuestion =
    "Enter the full file name saved by the KW radio prg [name.ext]";

constexpr const char* kUsage[] = {
    "Usage: rfretune [OPTION...] [--] [FILE]",
    "",
    "Rewrites a radio data file in place, moving its stored frequencies into",
    "the 902-928 MHz band in one batch pass, or, for TK-941 (.910) and .DAT",
    "files, letting you set single frequencies in the Spotedit editor.",
    "Without FILE the program asks for the name. The words after the options",
    "are joined with single blanks to form the name.",
    "",
    "Before the first byte of the file changes, its bytes as they were are",
    "saved beside it as FILE.bak (or FILE.1.bak, FILE.2.bak, ... when taken).",
    "",
    "Options (before the name):",
    "  --list         print what FILE holds, record by record; changes nothing",
    "  -n, --dry-run  print what the batch would change in FILE, field by field;",
    "                 changes nothing and asks nothing",
    "  --apply PLAN   set the frequencies an edited --list --csv of FILE gives",
    "                 (PLAN, or - for standard input); PLAN_ENDINGS files;",
    "                 with --dry-run, print what it would change",
    "  --csv          with --list or --dry-run: print CSV for a spreadsheet",
    "  --no-backup    do not save FILE.bak before changing the file",
    "  -h, --help     print this help",
    "  --version      print the version",
    "  --             end of the options, for a name that starts with a dash",
    "",
    "Examples:",
    "  rfretune radio.910                converts, or edits after answering E",
    "  rfretune --dry-run radio.910      shows what the batch would change",
    "  rfretune --list --csv radio.DAT   the file's records as CSV",
    "  rfretune --apply plan.csv radio.DAT   sets the frequencies edited in it",
    "",
    "Endings served (any case): ",
    "",
    "Exit status:",
    "  0  done: the file was processed, the editor session ended, a listing or",
    "     preview was printed, or no name was given",
    "  1  the run could not do what was asked: unknown ending, withdrawn type,",
    "     unsupported .DAT file, a file or backup that could not be used or",
    "     written, output that could not be written, a plan refused",
    "  2  the command line is wrong",
};

// Where the usage names the endings that take a plan, from the table.
constexpr std::string_view kPlanEndingsMark = "PLAN_ENDINGS";

void PrintUsage(Console& console) {
  for (std::string_view line : kUsage) {
    if (line.rfind("Endings served", 0) == 0) {
      console.PrintLine(std::string(line) + KnownEndings());
    } else if (const std::size_t at = line.find(kPlanEndingsMark); at != std::string_view::npos) {
      console.PrintLine(std::string(line).replace(at, kPlanEndingsMark.size(), PlanEndings()));
    } else {
      console.PrintLine(line);
    }
  }
}

// The message for a file that could not be used, or could not be used to
// the end: each says what became of the file, and where its original is
// when a backup was saved.
std::string FileErrorMessage(const FileError& error, const std::string& name, bool written,
                             const std::string& backup) {
  const std::string shown = PrintableText(name);
  const std::string original =
      backup.empty() ? "" : "; the original is saved in " + PrintableText(backup);
  const std::string journal = PrintableText(error.journal);
  switch (error.kind) {
    case FileErrorKind::kNotFound:
      return "File " + shown + " not found";
    case FileErrorKind::kCannotOpen:
      return "Cannot open file " + shown + ": " + error.reason;
    case FileErrorKind::kCannotWrite:
      return "Cannot write to file " + shown + ": " + error.reason;
    case FileErrorKind::kInUse:
      return "File " + shown + " is in use by another program";
    case FileErrorKind::kCannotRead:
      return "Cannot read file " + shown + ": " + error.reason;
    case FileErrorKind::kChanged:
      return "File " + shown + " was " + error.reason + " by another program: " +
             (written
                  ? "the last edit was not saved; the edits before it are in the file" + original
                  : "nothing was written to it");
    case FileErrorKind::kWriteFailed:
      return "Cannot write to file " + shown + ": " + error.reason +
             "; the file may now be partly converted" +
             (journal.empty() ? "" : "; the next run finishes the change from " + journal) +
             original;
    case FileErrorKind::kNotWritten:
      return error.reason;
    case FileErrorKind::kJournalInTheWay:
    case FileErrorKind::kJournalNotTrusted: {
      // Only its owner or an administrator can move another user's file
      // out of a shared folder.
      // (A journal not trusted for its owner already says whose it is.)
      const bool says_whose = error.reason.rfind("it belongs to ", 0) == 0;
      const std::string mover =
          error.owner.empty() ? "move it away"
          : says_whose        ? "its owner or an administrator must move it away"
                              : "it belongs to " + PrintableText(error.owner) +
                                    ": its owner or an administrator must move it away";
      const std::string what = error.kind == FileErrorKind::kJournalInTheWay
                                   ? " is " + JournalInTheWayText(error)
                                   : " is not trusted as its journal: " + error.reason;
      // A journal of the user's own that is not trusted may still be the
      // only record of a change cut short.
      const std::string own_run =
          error.kind == FileErrorKind::kJournalNotTrusted
              ? " (if it is left by a run of yours that was cut short, the file may be partly "
                "changed: restore it from its backup)"
              : "";
      return "Cannot use file " + shown + ": " + journal + PrintableText(what) + "; " + mover +
             ", then run again; file " + shown + " was not changed" + own_run;
    }
    case FileErrorKind::kSeveralNames:
      return "Cannot change file " + shown + ": it has " + error.reason +
             " names (hard links), and a run through one name could miss an interrupted "
             "change that a run through another left; remove its other names, then run "
             "again, or copy it to a name of its own and change the copy; file " + shown +
             " was not changed";
    case FileErrorKind::kJournalDoesNotMatch:
      return "The journal " + journal + " of an interrupted change does not match file " + shown +
             " (the file was changed since, or the journal is damaged): nothing was changed and "
             "the journal is kept; " +
             (error.reason.empty()
                  ? "restore the file from its backup (" + shown + ".bak or " + shown + ".N.bak)"
                  : "the original is saved in " + PrintableText(error.reason));
    case FileErrorKind::kJournalUnreadable:
      return "Cannot read the journal " + journal + " of an interrupted change to " + shown + ": " +
             error.reason + "; file " + shown + " was not changed";
    case FileErrorKind::kJournalNotCreated:
      return "Cannot create the journal " + journal + ": " + error.reason + "; " + shown +
             " was not changed" + original;
  }
  return "";
}

std::string BackupSavedLine(const std::string& backup) {
  return "Original saved as " + PrintableText(backup);
}

std::string OutputFailure(int error) {
  return "Cannot write to standard output: " + SystemErrorText(error);
}

// Puts text out on `errors` as lines of its own, when there is any: what a
// handler printed for the dialogue, when it is the reason a listing or
// preview failed, or a notice of the data file.
void ReportToErrors(OutputSink& errors, const std::string& text) {
  if (!text.empty()) WriteErrorLine(errors, text);
}

// "Saving a backup of NAME: 37%" on standard error, redrawn in place, for
// a copy that has taken more than a second (a huge or slow file would
// otherwise look like a hang), and only when standard error is a terminal
// someone watches. The line is ended once the copy is whole, or by End
// when it failed, before anything else is printed.
class BackupProgress {
 public:
  BackupProgress(OutputSink& errors, std::string shown)
      : errors_(errors), shown_(std::move(shown)), shown_at_all_(errors.IsTerminal()) {}

  void Show(std::int64_t done, std::int64_t total) {
    if (!shown_at_all_ || std::chrono::steady_clock::now() - start_ < kQuietTime) return;
    const std::int64_t percent = total > 0 ? done * 100 / total : 100;
    if (percent != percent_) {
      percent_ = percent;
      errors_.Write("\rSaving a backup of " + shown_ + ": " + std::to_string(percent) + "%");
      errors_.Flush();
    }
    if (done >= total) End();
  }

  void End() {
    if (shown_at_all_ && percent_ >= 0) WriteErrorLine(errors_, "");
    shown_at_all_ = false;
  }

 private:
  static constexpr auto kQuietTime = std::chrono::seconds(1);
  OutputSink& errors_;
  std::string shown_;
  bool shown_at_all_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::int64_t percent_ = -1;  // the percentage on the line, -1 before any
};

// Ends a run whose output was the listing or the help: 1 when it could not
// be written.
int FinishOutput(Console& console, OutputSink& errors) {
  console.Flush();
  if (const int error = console.OutputError()) {
    WriteErrorLine(errors, OutputFailure(error));
    return 1;
  }
  return 0;
}

// Opens the file for reading only and holds it, so that no run can change
// it meanwhile, while `work` makes the whole text from its bytes; lets it go,
// then prints the text: a reader that is slow to take the output (a pager)
// must not keep other runs from the file.
int PrintFromFile(const std::string& name, Console& console, OutputSink& errors,
                  FileCalls& file_calls, const std::function<ImageRun(const ByteImage&)>& work) {
  DataFile view(file_calls, DataFileAccess::kReadOnly);
  view.SetNotice([&errors](const std::string& notice) { ReportToErrors(errors, notice); });
  if (auto error = view.Open(name)) {
    ReportToErrors(errors, FileErrorMessage(*error, name, false, ""));
    return 1;
  }
  const ImageRun run = work(ByteImage(view.Bytes()));
  view.Abandon();
  if (!run.done) {
    ReportToErrors(errors, run.text);
    return 1;
  }
  console.PrintText(run.text);
  return FinishOutput(console, errors);
}

// --list and --dry-run. A preview's batch is the type's own batch, made in
// the bytes that were read.
int ListOrPreview(const Options& options, Console& console, OutputSink& errors,
                  FileCalls& file_calls) {
  const std::string& name = options.data_file_name;
  const FileType* type = FileTypeOfName(name);
  if (type == nullptr || type->lister == nullptr) {
    ReportToErrors(errors, RefusalText(name));
    return 1;
  }
  return PrintFromFile(name, console, errors, file_calls, [&](const ByteImage& bytes) {
    return options.list ? ListImage(name, bytes, options.csv)
                        : PreviewImage(name, bytes, options.csv);
  });
}

// One data file's run, from the choice of its handler to the last message.
int RunFile(const Options& options, const std::string& data_file_name, Console& console,
            OutputSink& errors, FileCalls& file_calls);

// --apply: the plan, then the file.
int ApplyPlan(const Options& options, Console& console, OutputSink& errors, FileCalls& file_calls);

}  // namespace

int RunFlow(const std::vector<std::string>& arguments, Console& console, OutputSink& errors,
            FileCalls& file_calls) {
  const std::variant<Options, UsageError> parsed = ParseOptions(arguments);
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    WriteErrorLine(errors, "rfretune: " + PrintableText(usage->problem) + " (see rfretune --help)");
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.help || options.version) {
    if (options.help) PrintUsage(console);
    if (options.version) console.PrintLine("rfretune " RFRETUNE_VERSION);
    return FinishOutput(console, errors);
  }
  if (options.plan) return ApplyPlan(options, console, errors, file_calls);
  if (options.list || options.dry_run) return ListOrPreview(options, console, errors, file_calls);

  console.ClearScreen();
  std::string data_file_name = options.data_file_name;
  for (const char* line : kBanner) console.PrintLine(line);

  if (data_file_name.empty()) data_file_name = console.AskText(kNameQuestion);
  if (data_file_name.empty()) return 0;

  if constexpr (kProgramExpandsWildcards) {
    if (HoldsWildcard(data_file_name)) {
      return RunEachMatchingFile(data_file_name, console, errors, FindMatchingFiles,
                                 [&](const std::string& name) {
                                   return RunFile(options, name, console, errors, file_calls);
                                 });
    }
  }
  return RunFile(options, data_file_name, console, errors, file_calls);
}

namespace {

// What a run does to its file, through the context: a handler, or a plan.
using FileWork = std::function<HandlerResult(HandlerContext&)>;

// A run that may change its file: the backup saved before the first byte
// changes, the work, the file closed (its changes written and made durable
// once), and the message of whatever failed.
int RunFileWork(const Options& options, const std::string& data_file_name, Console& console,
                OutputSink& errors, FileCalls& file_calls, const FileWork& work) {
  float change_count = 0;
  DataFile data_file(file_calls);
  std::string backup;
  int screens_cleared_at_backup = 0;
  // Whatever was printed must have reached the screen, or wherever it was
  // sent, and the original must be saved, before the file is changed: if
  // either cannot be done, the file stays as it was.
  data_file.SetBeforeFirstWrite([&]() -> std::optional<FileError> {
    const std::string shown = PrintableText(data_file_name);
    console.Flush();
    if (const int error = console.OutputError()) {
      return FileError{FileErrorKind::kNotWritten,
                       OutputFailure(error) + "; file " + shown + " was not changed"};
    }
    if (!options.backup) return std::nullopt;
    std::string reason;
    BackupProgress progress(errors, shown);
    data_file.SetBackupProgress(
        [&progress](std::int64_t done, std::int64_t total) { progress.Show(done, total); });
    const std::optional<std::string> saved = data_file.SaveBackup(reason);
    data_file.SetBackupProgress(nullptr);
    progress.End();
    if (!saved) {
      return FileError{FileErrorKind::kNotWritten,
                       "Cannot save a backup of " + shown + ": " + reason};
    }
    backup = *saved;
    screens_cleared_at_backup = console.ScreensCleared();
    WriteErrorLine(errors, BackupSavedLine(backup));
    return std::nullopt;
  });
  data_file.SetNotice([&errors](const std::string& notice) { ReportToErrors(errors, notice); });
  HandlerContext context{console, data_file_name, change_count, data_file};
  context.notice = [&errors](const std::string& notice) { ReportToErrors(errors, notice); };
  HandlerResult result = work(context);
  if (result.file_error) {
    data_file.Abandon();
  } else if (auto error = data_file.Close()) {
    result = HandlerResult::Failed(*error);
  }
  console.Flush();
  // The editor clears the screen for the screen that follows a write, and
  // the line naming the backup goes with it: it is said again under the
  // editor's last lines.
  if (!backup.empty() && console.ScreensCleared() != screens_cleared_at_backup) {
    WriteErrorLine(errors, BackupSavedLine(backup));
  }

  std::string message;
  if (result.file_error) {
    message = FileErrorMessage(*result.file_error, data_file_name, data_file.Written(), backup);
  } else if (const int error = console.OutputError()) {
    message = OutputFailure(error);
    if (data_file.Written())
      message += "; file " + PrintableText(data_file_name) + " was written in full";
    result.completed = false;
  }
  if (!message.empty()) WriteErrorLine(errors, message);
  return result.completed ? 0 : 1;
}

int RunFile(const Options& options, const std::string& data_file_name, Console& console,
            OutputSink& errors, FileCalls& file_calls) {
  return RunFileWork(options, data_file_name, console, errors, file_calls,
                     HandlerFor(FormatNumber(ExtensionKey(data_file_name))));
}

int ApplyPlan(const Options& options, Console& console, OutputSink& errors, FileCalls& file_calls) {
  const std::string& name = options.data_file_name;
  const FileType* type = FileTypeOfName(name);
  if (type == nullptr || type->store == nullptr) {
    WriteErrorLine(errors, "rfretune: --apply takes " + PlanEndings() +
                               " files, whose frequencies are stored as frequencies (see "
                               "rfretune --help)");
    return 2;
  }
  const std::string plan_shown =
      *options.plan == "-" ? std::string("standard input") : PrintableText(*options.plan);
  std::string plan_text;
  if (const std::optional<std::string> error =
          ReadPlanText(*options.plan, kPlanMaxBytes, plan_text)) {
    WriteErrorLine(errors, "Cannot read plan " + plan_shown + ": " + *error);
    return 1;
  }
  const std::variant<PlanTable, std::string> read = ReadPlan(plan_shown, plan_text);
  if (const auto* error = std::get_if<std::string>(&read)) {
    WriteErrorLine(errors, *error);
    return 1;
  }
  const PlanTable& plan = std::get<PlanTable>(read);
  if (options.dry_run) {
    return PrintFromFile(name, console, errors, file_calls, [&](const ByteImage& bytes) {
      return ApplyPlanToImage(name, bytes, plan, plan_shown, true, options.csv);
    });
  }

  // Judged whole on the file as it is, under the lock the run holds; every
  // change is written at once, as the batch writes its changes, or none.
  // The report is printed once the changes are in the file.
  std::string report;
  const auto work = [&](HandlerContext& context) -> HandlerResult {
    DataFile& file = context.data_file;
    if (auto error = file.Open(name)) return HandlerResult::Failed(*error);
    const ImageRun run =
        ApplyPlanToImage(name, ByteImage(file.Bytes()), plan, plan_shown, false, false);
    if (!run.done) {
      file.Abandon();
      ReportToErrors(errors, run.text);
      return HandlerResult::NotDone();
    }
    for (const auto& [offset, values] : run.changes) file.WriteByte(offset, values.second);
    report = run.text;
    return HandlerResult::Completed();
  };
  if (const int status = RunFileWork(options, name, console, errors, file_calls, work);
      status != 0) {
    return status;
  }
  console.PrintText(report);
  return FinishOutput(console, errors);
}

}  // namespace
}  // namespace rfretune
