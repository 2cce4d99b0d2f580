#include "app/changing_run.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "app/extension_table.h"
#include "formats/core/change_report.h"
#include "formats/core/file_type.h"
#include "formats/core/spotedit_frame.h"
#include "io/file_session.h"
#include "io/number_text.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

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
      const std::string mover = error.owner.empty() ? "move it away"
                                : says_whose
                                    ? "its owner or an administrator must move it away"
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
             "again, or copy it to a name of its own and change the copy; file " +
             shown + " was not changed";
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

// Puts text out on `errors` as lines of its own, when there is any: what
// the file type's run printed for the dialogue, when it is the reason a listing or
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

// The end of every changing run: whatever was printed reaches its
// destination, the backup's line is said again if the editor cleared it
// away, and the message of whatever failed goes to standard error.
class RunEnd {
 public:
  RunEnd(const std::string& name, Console& console, OutputSink& errors)
      : name_(name), console_(console), errors_(errors) {}

  void BackupSaved(std::string backup) {
    backup_ = std::move(backup);
    screens_cleared_at_backup_ = console_.ScreensCleared();
    WriteErrorLine(errors_, BackupSavedLine(backup_));
  }

  ChangeOutcome End(ChangeOutcome outcome, bool written) {
    console_.Flush();
    // The editor clears the screen for the screen that follows a write, and
    // the line naming the backup goes with it: it is said again under the
    // editor's last lines.
    if (!backup_.empty() && console_.ScreensCleared() != screens_cleared_at_backup_) {
      WriteErrorLine(errors_, BackupSavedLine(backup_));
    }
    std::string message;
    if (outcome.file_error) {
      message = FileErrorMessage(*outcome.file_error, name_, written, backup_);
    } else if (const int error = console_.OutputError()) {
      message = OutputFailure(error);
      if (written) message += "; file " + PrintableText(name_) + " was written in full";
      outcome.completed = false;
    }
    if (!message.empty()) WriteErrorLine(errors_, message);
    return outcome;
  }

 private:
  const std::string& name_;
  Console& console_;
  OutputSink& errors_;
  std::string backup_;
  int screens_cleared_at_backup_ = 0;
};

// The step a work calls to make its image durable: the file checked, then,
// before its first byte changes, the console flushed and the backup saved,
// then the session's commit. The first failure is kept and ends every
// later step.
class Committer {
 public:
  Committer(FileSession& session, bool backup, const std::string& name, Console& console,
            OutputSink& errors, RunEnd& end)
      : session_(session),
        backup_(backup),
        name_(name),
        console_(console),
        errors_(errors),
        end_(end) {}

  bool Commit(const ByteImage& image) {
    if (failure_) return false;
    if (image == session_.Image()) return true;
    if (std::optional<FileError> error = session_.CheckUnchanged()) return Fail(*error);
    if (!prepared_) {
      prepared_ = true;
      if (std::optional<FileError> error = Prepare()) return Fail(*error);
    }
    if (std::optional<FileError> error = session_.Commit(image)) return Fail(*error);
    return true;
  }

  const std::optional<FileError>& Failure() const { return failure_; }

 private:
  bool Fail(FileError error) {
    failure_ = std::move(error);
    return false;
  }

  // Whatever was printed must have reached the screen, or wherever it was
  // sent, and the original must be saved, before the file is changed.
  std::optional<FileError> Prepare() {
    const std::string shown = PrintableText(name_);
    console_.Flush();
    if (const int error = console_.OutputError()) {
      return FileError{FileErrorKind::kNotWritten,
                       OutputFailure(error) + "; file " + shown + " was not changed"};
    }
    if (!backup_) return std::nullopt;
    std::string reason;
    BackupProgress progress(errors_, shown);
    const std::optional<std::string> saved = session_.SaveBackup(
        [&progress](std::int64_t done, std::int64_t total) { progress.Show(done, total); }, reason);
    progress.End();
    if (!saved) {
      return FileError{FileErrorKind::kNotWritten,
                       "Cannot save a backup of " + shown + ": " + reason};
    }
    end_.BackupSaved(*saved);
    return std::nullopt;
  }

  FileSession& session_;
  bool backup_;
  const std::string& name_;
  Console& console_;
  OutputSink& errors_;
  RunEnd& end_;
  bool prepared_ = false;
  std::optional<FileError> failure_;
};

}  // namespace

ChangeOutcome RunChangingWork(const std::string& name, bool backup, Console& console,
                              OutputSink& errors, FileCalls& file_calls, const ChangeWork& work) {
  const auto notice = [&errors](const std::string& text) { ReportToErrors(errors, text); };
  RunEnd end(name, console, errors);
  FileSession session(file_calls, SessionAccess::kChange, notice);
  if (std::optional<FileError> error = session.Open(name)) {
    return end.End({false, std::move(error), 0}, false);
  }
  float change_count = 0;
  ByteImage image = session.Image();
  Committer committer(session, backup, name, console, errors, end);
  WorkContext context{console, image, change_count,
                      [&committer, &image]() { return committer.Commit(image); }, notice};
  ChangeOutcome outcome;
  outcome.completed = work(context);
  if (!committer.Failure()) committer.Commit(image);
  if (committer.Failure()) {
    outcome.completed = false;
    outcome.file_error = committer.Failure();
    session.Abandon();
  } else if (std::optional<FileError> error = session.Close()) {
    outcome.completed = false;
    outcome.file_error = std::move(error);
  }
  outcome.change_count = change_count;
  return end.End(std::move(outcome), session.Written());
}

ChangeOutcome RunDataFile(const std::string& name, bool backup, Console& console,
                          OutputSink& errors, FileCalls& file_calls) {
  const FileType* type = FileTypeOfNameWith(name, &FileType::batch);
  if (type == nullptr) {
    // Nothing to open: an ending no type has, or a withdrawn type.
    for (const std::string& line : RefusalLines(name)) console.PrintLine(line);
    return RunEnd(name, console, errors).End({}, false);
  }
  if (!type->processing_line.empty()) console.PrintLine(type->processing_line);
  return RunChangingWork(name, backup, console, errors, file_calls, [&](WorkContext& context) {
    const RunForm* form = type->form(context.image);
    if (form == nullptr) {
      // Nothing is written: a file the type does not take.
      for (std::string_view line : type->refusal) console.PrintLine(line);
      return false;
    }
    if (!form->processing_line.empty()) console.PrintLine(form->processing_line);
    if (type->editor != nullptr && AskForSpotedit(console)) {
      if (!type->editor(context)) return false;
      PrintReport(console, kChangeCountReport, context.change_count);
      return true;
    }
    context.change_count += static_cast<float>(type->batch(context.image).value_or(0));
    if (!context.commit()) return false;
    PrintReport(console, form->report, context.change_count);
    return true;
  });
}

int FinishOutput(Console& console, OutputSink& errors) {
  console.Flush();
  if (const int error = console.OutputError()) {
    WriteErrorLine(errors, OutputFailure(error));
    return 1;
  }
  return 0;
}

int PrintFromFile(const std::string& name, Console& console, OutputSink& errors,
                  FileCalls& file_calls,
                  const std::function<bool(const ByteImage& image, std::string& text)>& work) {
  FileSession session(file_calls, SessionAccess::kLook,
                      [&errors](const std::string& notice) { ReportToErrors(errors, notice); });
  if (auto error = session.Open(name)) {
    ReportToErrors(errors, FileErrorMessage(*error, name, false, ""));
    return 1;
  }
  std::string text;
  const bool done = work(session.Image(), text);
  session.Abandon();
  if (!done) {
    ReportToErrors(errors, text);
    return 1;
  }
  console.PrintText(text);
  return FinishOutput(console, errors);
}

}  // namespace rfretune
