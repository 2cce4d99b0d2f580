#include "io/file_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "io/durable_file.h"
#include "io/file_system.h"
#include "io/number_text.h"
#include "io/signals.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

std::string Reason(int error) { return SystemErrorText(error); }

// Adds to the journal the runs of bytes that differ between `before` and
// `after`. A gap of unchanged bytes shorter than a range's own offset and
// length (16 bytes, against twice the gap) stays inside the run around it.
// Returns the span [first, end) from the first changed byte to one past the
// last; first == end when nothing differs.
std::pair<std::size_t, std::size_t> AddChangedRuns(JournalEncoder& journal,
                                                   const std::vector<std::uint8_t>& before,
                                                   const std::vector<std::uint8_t>& after) {
  constexpr std::size_t kLongestGapKept = 7;
  const std::size_t end = std::min(before.size(), after.size());
  // Runs are at least a byte long and kLongestGapKept + 1 bytes apart.
  journal.Reserve(end, end / (kLongestGapKept + 2) + 1);
  std::size_t span_begin = end;
  std::size_t span_end = 0;
  std::size_t at = 0;
  while (at < end) {
    // Unchanged stretches, eight bytes a step first.
    while (end - at >= 8 && std::memcmp(before.data() + at, after.data() + at, 8) == 0) at += 8;
    while (at < end && before[at] == after[at]) ++at;
    if (at == end) break;
    const std::size_t first = at;
    std::size_t last = at;  // the last changed byte of the run
    for (++at; at < end && at - last <= kLongestGapKept + 1; ++at) {
      if (before[at] != after[at]) last = at;
    }
    at = last + 1;
    journal.Add(static_cast<std::int64_t>(first), before.data() + first, after.data() + first,
                at - first);
    span_begin = std::min(span_begin, first);
    span_end = at;
  }
  if (span_begin >= span_end) return {0, 0};
  return {span_begin, span_end};
}

}  // namespace

std::string JournalInTheWayText(const FileError& error) {
  constexpr const char* kNotOurs = "not a journal of rfretune";
  return error.reason == kNotOurs ? kNotOurs : error.reason + ", " + kNotOurs;
}

std::string JournalRefusalReason(const FileError& error) {
  switch (error.kind) {
    case FileErrorKind::kJournalInTheWay:
      return "it is " + JournalInTheWayText(error);
    case FileErrorKind::kJournalNotTrusted:
      return "it is not trusted as the file's journal: " + error.reason;
    case FileErrorKind::kJournalDoesNotMatch:
      return "it does not match the file (the file was changed since, or the journal is "
             "damaged)";
    case FileErrorKind::kJournalUnreadable:
      return "it cannot be read: " + error.reason;
    default:
      return error.reason;
  }
}

std::optional<FileError> FileSession::Open(const std::string& name) {
  Abandon();
  // Every system reads a name only up to a NUL, so such a name would open
  // some other file than the one named, whose ending chose its type.
  if (name.find('\0') != std::string::npos) {
    return FileError{FileErrorKind::kCannotOpen, "Invalid argument"};
  }
  const bool look = access_ == SessionAccess::kLook;
  FileHandle file = kNoFile;
  FileIdentity identity;
  if (std::optional<FileError> refusal = file_system::OpenExisting(name, look, file, identity)) {
    return refusal;
  }
  if (!look && identity.links > 1) {
    file_system::Close(file);
    state_ = SessionState::kRefused;
    return FileError{FileErrorKind::kSeveralNames, std::to_string(identity.links)};
  }
  state_ = SessionState::kReading;
  file_ = file;
  name_ = name;
  journal_name_ = JournalNameOf(name);
  backup_name_.clear();
  identity_ = identity;
  failure_.reset();
  written_ = false;
  std::optional<FileError> error = Read();
  if (!error) error = DealWithJournal();
  if (error) {
    const bool refused = error->kind == FileErrorKind::kJournalInTheWay ||
                         error->kind == FileErrorKind::kJournalNotTrusted ||
                         error->kind == FileErrorKind::kJournalDoesNotMatch ||
                         error->kind == FileErrorKind::kJournalUnreadable;
    Abandon();
    if (refused) state_ = SessionState::kRefused;
    return error;
  }
  if (look && identity.links > 1) {
    Notify("Warning: file " + PrintableText(name_) + " has " + std::to_string(identity.links) +
           " names (hard links); a run that changes it refuses it: copy it to a name of its "
           "own first");
  }
  state_ = SessionState::kOpen;
  return std::nullopt;
}

void FileSession::Notify(const std::string& text) const {
  if (notice_) notice_(text);
}

std::optional<FileError> FileSession::Read() {
  const std::int64_t length = std::min(kReach, identity_.size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
  const std::int64_t got = ReadFully(calls_, file_, bytes.data(), bytes.size(), 0);
  if (got < 0) return FileError{FileErrorKind::kCannotRead, Reason(LastSystemError())};
  if (got < length) return FileError{FileErrorKind::kCannotRead, "File shortened while being read"};
  image_ = ByteImage(std::move(bytes));
  return std::nullopt;
}

// Looks for a journal while the file is held, so that no run is writing
// one meanwhile. What is not used as a journal refuses a session that
// would change the file, and only warns a look, which shows the file as it
// is.
std::optional<FileError> FileSession::DealWithJournal() {
  const bool look = access_ == SessionAccess::kLook;
  // New files under a partial name were never whole: a killed run's.
  if (!look) RemoveLeftovers({name_ + ".bak", journal_name_});
  // A look by a user who may change the file shows what that user's next
  // changing run leaves.
  const bool must_write = !look || file_system::MayWrite(name_);
  FoundJournal found = FindJournal(calls_, journal_name_, file_, image_.Size(), !look, must_write);
  std::optional<FileError> refusal;
  switch (found.found) {
    case JournalFound::kNone:
      return std::nullopt;
    case JournalFound::kInTheWay:
      refusal = FileError{FileErrorKind::kJournalInTheWay, found.why, journal_name_};
      break;
    case JournalFound::kNotTrusted:
      refusal = FileError{FileErrorKind::kJournalNotTrusted, found.why, journal_name_};
      break;
    case JournalFound::kUnreadable:
      refusal = FileError{FileErrorKind::kJournalUnreadable, Reason(found.error), journal_name_};
      break;
    case JournalFound::kDamaged:
      refusal = FileError{FileErrorKind::kJournalDoesNotMatch, "", journal_name_};
      break;
    case JournalFound::kJournal:
      break;
  }
  if (!refusal) {
    const Journal& journal = found.journal;
    const bool same_file = journal.volume == identity_.volume &&
                           journal.number == identity_.number && journal.size == identity_.size;
    const JournalFit fit = FitOf(journal, image_.Bytes(), identity_.size);
    if (!same_file || fit == JournalFit::kOther || fit == JournalFit::kOutside) {
      const std::string backup = journal.layout == 1 || journal.backup.empty()
                                     ? journal.backup
                                     : file_system::ShownName(journal.backup);
      refusal = FileError{FileErrorKind::kJournalDoesNotMatch, backup, journal_name_};
    }
  }
  if (refusal) {
    refusal->owner = found.owned_by_runner ? "" : found.owner;
    if (!look) return refusal;
    const std::string owner = found.owner.empty() ? "unknown" : found.owner;
    Notify("Warning: " + PrintableText(journal_name_) + " (owner " + PrintableText(owner) +
           ") is not used: " + JournalRefusalReason(*refusal) + "; file " + PrintableText(name_) +
           " is shown as it is");
    return std::nullopt;
  }
  if (look) {
    // Shown as the next run that changes the file leaves it; nothing is
    // written.
    for (const JournalRange& range : found.journal.ranges) {
      for (std::size_t k = 0; k < range.after.size(); ++k) {
        image_.WriteByte(range.offset + static_cast<std::int64_t>(k), range.after[k]);
      }
    }
    Notify("Warning: " + PrintableText(journal_name_) + " holds an interrupted change to " +
           PrintableText(name_) + "; shown as the change leaves it; the next run that changes " +
           "the file finishes it");
    return std::nullopt;
  }
  return FinishInterruptedChange(found.journal);
}

// A whole journal decided the change: its bytes after are written, whether
// or not any of them had reached the file.
std::optional<FileError> FileSession::FinishInterruptedChange(const Journal& journal) {
  {
    EndingSignalsHeld held;
    for (const JournalRange& range : journal.ranges) {
      if (WriteFully(calls_, file_, range.after.data(), range.after.size(), range.offset) !=
          static_cast<std::int64_t>(range.after.size())) {
        return FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError()), journal_name_};
      }
    }
    if (calls_.Sync(file_) != 0) {
      return FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError()), journal_name_};
    }
  }
  Notify("Finished an interrupted change to " + PrintableText(name_));
  Retire();
  FileIdentity now;
  if (file_system::IdentityOf(file_, now)) identity_ = now;
  return Read();
}

void FileSession::Retire() {
  if (const int error = RetireJournal(calls_, journal_name_)) {
    Notify("Warning: the journal " + PrintableText(journal_name_) + " could not be removed: " +
           Reason(error) + "; the change is whole in the file, and the next run finds it done");
  }
}

std::optional<FileError> FileSession::CheckUnchanged() const {
  if (state_ != SessionState::kOpen) return failure_;
  FileIdentity named;
  if (!file_system::IdentityOfName(name_, named) || named.volume != identity_.volume ||
      named.number != identity_.number) {
    return FileError{FileErrorKind::kChanged, "replaced"};
  }
  FileIdentity now;
  if (!file_system::IdentityOf(file_, now)) {
    return FileError{FileErrorKind::kChanged, Reason(LastSystemError())};
  }
  if (now.size < identity_.size) return FileError{FileErrorKind::kChanged, "shortened"};
  if (now.size != identity_.size || now.modified != identity_.modified ||
      now.changed != identity_.changed) {
    return FileError{FileErrorKind::kChanged, "changed"};
  }
  return std::nullopt;
}

std::optional<std::string> FileSession::SaveBackup(const CopyProgress& progress,
                                                   std::string& reason) {
  if (state_ != SessionState::kOpen) {
    reason = "File not open";
    return std::nullopt;
  }
  std::optional<std::string> saved_as = SaveBackupCopy(
      calls_, file_, name_, identity_.size, progress,
      [this](const std::string& text) { Notify(text); }, reason);
  // The journal names it in full, for a run from another folder.
  if (saved_as) backup_name_ = file_system::ResolvedName(*saved_as);
  return saved_as;
}

std::optional<FileError> FileSession::Fail(FileError error) {
  state_ = SessionState::kError;
  failure_ = error;
  return error;
}

std::optional<FileError> FileSession::Commit(const ByteImage& after) {
  if (state_ == SessionState::kError) return failure_;
  if (state_ != SessionState::kOpen || access_ == SessionAccess::kLook ||
      after.Size() != image_.Size()) {
    return Fail(FileError{FileErrorKind::kNotWritten, "File not open to be changed"});
  }
  if (after == image_) return std::nullopt;
  if (std::optional<FileError> error = CheckUnchanged()) return Fail(*error);
  state_ = SessionState::kWriting;
  if (std::optional<FileError> error = WriteThroughJournal(after)) return Fail(*error);
  state_ = SessionState::kOpen;
  return std::nullopt;
}

// The changed span goes with one write into the file, its changed bytes
// first into the journal; once the file is durable the journal goes.
std::optional<FileError> FileSession::WriteThroughJournal(const ByteImage& after) {
  JournalEncoder journal(identity_.volume, identity_.number, identity_.size, backup_name_);
  const auto [begin, end] = AddChangedRuns(journal, image_.Bytes(), after.Bytes());
  std::string warning;
  if (const int error = WriteJournal(calls_, journal_name_, file_, journal.Finish(), warning)) {
    return FileError{FileErrorKind::kJournalNotCreated, Reason(error), journal_name_};
  }
  if (!warning.empty()) Notify("Warning: " + warning);

  EndingSignalsHeld held;
  const std::size_t count = end - begin;
  const std::int64_t put = WriteFully(calls_, file_, after.Bytes().data() + begin, count,
                                      static_cast<std::int64_t>(begin));
  if (put > 0) written_ = true;
  if (put != static_cast<std::int64_t>(count) || calls_.Sync(file_) != 0) {
    return FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError()), journal_name_};
  }
  image_ = after;
  Retire();
  FileIdentity now;
  if (file_system::IdentityOf(file_, now)) identity_ = now;
  return std::nullopt;
}

std::optional<FileError> FileSession::Close() {
  std::optional<FileError> failure;
  if (file_ != kNoFile && !file_system::Close(file_) &&
      !file_system::Interrupted(LastSystemError())) {
    failure = FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError())};
  }
  file_ = kNoFile;
  Abandon();
  return failure;
}

void FileSession::Abandon() {
  if (file_ != kNoFile) file_system::Close(file_);
  file_ = kNoFile;
  image_ = ByteImage();
  state_ = SessionState::kClosed;
}

}  // namespace rfretune
