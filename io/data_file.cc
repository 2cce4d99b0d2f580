#include "io/data_file.h"

#include <algorithm>
#include <cstring>

#include "io/durable_file.h"
#include "io/file_system.h"
#include "io/number_text.h"
#include "io/signals.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

// Every layout the program knows lies well inside the first window, so a
// run reads its file with one call and writes it back with one; the cap
// keeps memory bounded when a mistaken huge file is named.
constexpr std::int64_t kWindowSize = 1024 * 1024;

// Backups are NAME.bak, then NAME.1.bak up to this number.
constexpr int kLastBackupNumber = 9999;

std::string Reason(int error) { return SystemErrorText(error); }

std::string BackupName(const std::string& name, int number) {
  return number == 0 ? name + ".bak" : name + "." + std::to_string(number) + ".bak";
}

// Adds to the journal the runs of bytes that differ between `before` and
// `after` within [begin, end), at offsets counted from `base`. A gap of
// unchanged bytes shorter than a range's own offset and length (16 bytes,
// against twice the gap) stays inside the run around it.
void AddChangedRuns(JournalEncoder& journal, const std::vector<std::uint8_t>& before,
                    const std::vector<std::uint8_t>& after, std::size_t begin, std::size_t end,
                    std::int64_t base) {
  constexpr std::size_t kLongestGapKept = 7;
  // Runs are at least a byte long and kLongestGapKept + 1 bytes apart.
  journal.Reserve(end - begin, (end - begin) / (kLongestGapKept + 2) + 1);
  std::size_t at = begin;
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
    journal.Add(base + static_cast<std::int64_t>(first), before.data() + first,
                after.data() + first, at - first);
  }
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

DataFile::~DataFile() { Abandon(); }

std::optional<FileError> DataFile::Open(const std::string& name) {
  Close();
  // Every system reads a name only up to a NUL, so such a name would open
  // some other file than the one named, whose ending chose the handler.
  if (name.find('\0') != std::string::npos) {
    return FileError{FileErrorKind::kCannotOpen, "Invalid argument"};
  }
  const bool read_only = access_ == DataFileAccess::kReadOnly;
  FileHandle file = kNoFile;
  FileIdentity identity;
  if (std::optional<FileError> refusal =
          file_system::OpenExisting(name, read_only, file, identity)) {
    return refusal;
  }
  if (!read_only && identity.links > 1) {
    file_system::Close(file);
    return FileError{FileErrorKind::kSeveralNames, std::to_string(identity.links)};
  }
  file_ = file;
  name_ = name;
  journal_name_ = JournalNameOf(name);
  backup_name_.clear();
  pending_.clear();
  size_ = identity.size;
  identity_ = identity;
  failure_.reset();
  written_ = false;
  before_first_write_done_ = false;
  changes_.clear();
  std::optional<FileError> error = ReadWindow(0);
  if (!error) error = DealWithJournal();
  if (error) {
    Abandon();
    return error;
  }
  if (read_only && identity.links > 1) {
    Notify("Warning: file " + PrintableText(name_) + " has " + std::to_string(identity.links) +
           " names (hard links); a run that changes it refuses it: copy it to a name of its "
           "own first");
  }
  return std::nullopt;
}

void DataFile::Notify(const std::string& text) const {
  if (notice_) notice_(text);
}

// Looks for a journal while the file is held, so that no run is writing
// one meanwhile. What is not used as a journal refuses a run that would
// change the file, and only warns a listing or a preview, which shows the
// file as it is.
std::optional<FileError> DataFile::DealWithJournal() {
  const bool read_only = access_ == DataFileAccess::kReadOnly;
  // New files under a partial name were never whole: a killed run's.
  if (!read_only) RemoveLeftovers({name_ + ".bak", journal_name_});
  // A listing by a user who may change the file shows what that user's
  // next changing run leaves.
  const bool must_write = !read_only || file_system::MayWrite(name_);
  FoundJournal found = FindJournal(calls_, journal_name_, file_,
                                   static_cast<std::int64_t>(window_.size()), !read_only, must_write);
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
    const JournalFit fit = FitOf(journal, window_, size_);
    if (!same_file || fit == JournalFit::kOther || fit == JournalFit::kOutside) {
      const std::string backup = journal.layout == 1 || journal.backup.empty()
                                     ? journal.backup
                                     : file_system::ShownName(journal.backup);
      refusal = FileError{FileErrorKind::kJournalDoesNotMatch, backup, journal_name_};
    }
  }
  if (refusal) {
    refusal->owner = found.owned_by_runner ? "" : found.owner;
    if (!read_only) return refusal;
    const std::string owner = found.owner.empty() ? "unknown" : found.owner;
    Notify("Warning: " + PrintableText(journal_name_) + " (owner " + PrintableText(owner) +
           ") is not used: " + JournalRefusalReason(*refusal) + "; file " + PrintableText(name_) +
           " is shown as it is");
    return std::nullopt;
  }
  if (read_only) {
    // Shown as the next run that changes the file leaves it; nothing is
    // written.
    for (const JournalRange& range : found.journal.ranges) {
      std::copy(range.after.begin(), range.after.end(),
                window_.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
    original_ = window_;
    pending_ = std::move(found.journal.ranges);
    Notify("Warning: " + PrintableText(journal_name_) + " holds an interrupted change to " +
           PrintableText(name_) + "; shown as the change leaves it; the next run that changes " +
           "the file finishes it");
    return std::nullopt;
  }
  return FinishInterruptedChange(found.journal);
}

// A whole journal decided the change: its bytes after are written, whether
// or not any of them had reached the file.
std::optional<FileError> DataFile::FinishInterruptedChange(const Journal& journal) {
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
  return ReadWindow(0);
}

void DataFile::Retire() {
  if (const int error = RetireJournal(calls_, journal_name_)) {
    Notify("Warning: the journal " + PrintableText(journal_name_) +
           " could not be removed: " + Reason(error) +
           "; the change is whole in the file, and the next run finds it done");
  }
}

std::optional<FileError> DataFile::ReadWindow(std::int64_t start) {
  const std::int64_t length = std::min(kWindowSize, size_ - start);
  window_.assign(static_cast<std::size_t>(length), 0);
  window_start_ = start;
  dirty_begin_ = dirty_end_ = 0;
  const std::int64_t got = ReadFully(calls_, file_, window_.data(), window_.size(), start);
  if (got < 0) return FileError{FileErrorKind::kCannotRead, Reason(LastSystemError())};
  if (got < length) return FileError{FileErrorKind::kCannotRead, "File shortened while being read"};
  // Read only, an interrupted change is shown as it will be once finished.
  for (const JournalRange& range : pending_) {
    for (std::size_t k = 0; k < range.after.size(); ++k) {
      const std::int64_t at = range.offset + static_cast<std::int64_t>(k) - start;
      if (at >= 0 && at < length) window_[static_cast<std::size_t>(at)] = range.after[k];
    }
  }
  original_ = window_;
  return std::nullopt;
}

bool DataFile::MoveWindow(std::int64_t offset) {
  if (failure_) return false;
  if (std::optional<FileError> error = WriteBack()) return false;
  if (std::optional<FileError> error = ReadWindow(offset / kWindowSize * kWindowSize)) {
    failure_ = error;
    window_.clear();
    return false;
  }
  return true;
}

std::uint8_t DataFile::ReadByteOutsideWindow(std::int64_t offset) {
  if (!Contains(offset)) return 0;
  std::int64_t at = offset - window_start_;
  if (at < 0 || at >= static_cast<std::int64_t>(window_.size())) {
    if (!MoveWindow(offset)) return 0;
    at = offset - window_start_;
  }
  return window_[static_cast<std::size_t>(at)];
}

void DataFile::WriteByte(std::int64_t offset, int value) {
  if (!Contains(offset) || failure_) return;
  std::int64_t signed_at = offset - window_start_;
  if (signed_at < 0 || signed_at >= static_cast<std::int64_t>(window_.size())) {
    if (!MoveWindow(offset)) return;
    signed_at = offset - window_start_;
  }
  const auto at = static_cast<std::size_t>(signed_at);
  const auto byte = static_cast<std::uint8_t>(value & 0xFF);
  if (window_[at] == byte) return;
  window_[at] = byte;
  if (dirty_begin_ == dirty_end_) {
    dirty_begin_ = at;
    dirty_end_ = at + 1;
  } else {
    dirty_begin_ = std::min(dirty_begin_, at);
    dirty_end_ = std::max(dirty_end_, at + 1);
  }
}

std::optional<FileError> DataFile::CheckStillTheSame() const {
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

// Writes the changed span of the window and makes it durable. Any failure
// drops what was not written and stops all further writes.
std::optional<FileError> DataFile::WriteBack() {
  if (dirty_begin_ == dirty_end_) return std::nullopt;
  if (access_ == DataFileAccess::kReadOnly) {
    CollectChanges();
    return std::nullopt;
  }
  std::optional<FileError> failure = CheckStillTheSame();
  if (!failure && !before_first_write_done_) {
    before_first_write_done_ = true;
    if (before_first_write_) failure = before_first_write_();
  }
  if (!failure) failure = WriteThroughJournal();
  dirty_begin_ = dirty_end_ = 0;
  if (failure) failure_ = failure;
  return failure;
}

// The span goes with one write into the file, its changed bytes first into
// the journal; once the file is durable the journal goes.
std::optional<FileError> DataFile::WriteThroughJournal() {
  const auto begin = static_cast<std::ptrdiff_t>(dirty_begin_);
  const auto end = static_cast<std::ptrdiff_t>(dirty_end_);
  JournalEncoder journal(identity_.volume, identity_.number, identity_.size, backup_name_);
  AddChangedRuns(journal, original_, window_, dirty_begin_, dirty_end_, window_start_);
  std::string warning;
  if (const int error = WriteJournal(calls_, journal_name_, file_, journal.Finish(), warning)) {
    return FileError{FileErrorKind::kJournalNotCreated, Reason(error), journal_name_};
  }
  if (!warning.empty()) Notify("Warning: " + warning);

  EndingSignalsHeld held;
  const std::size_t count = dirty_end_ - dirty_begin_;
  const std::int64_t put =
      WriteFully(calls_, file_, window_.data() + dirty_begin_, count, window_start_ + begin);
  if (put > 0) written_ = true;
  if (put != static_cast<std::int64_t>(count) || calls_.Sync(file_) != 0) {
    return FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError()), journal_name_};
  }
  std::copy(window_.begin() + begin, window_.begin() + end, original_.begin() + begin);
  Retire();
  FileIdentity now;
  if (file_system::IdentityOf(file_, now)) identity_ = now;
  return std::nullopt;
}

void DataFile::CollectChanges() {
  for (std::size_t at = dirty_begin_; at < dirty_end_; ++at) {
    const std::int64_t offset = window_start_ + static_cast<std::int64_t>(at);
    if (window_[at] == original_[at]) {
      changes_.erase(offset);
    } else {
      changes_[offset] = {original_[at], window_[at]};
    }
  }
  dirty_begin_ = dirty_end_ = 0;
}

std::vector<std::uint8_t> DataFile::Bytes() {
  if (IsOpen() && window_start_ != 0) MoveWindow(0);
  return window_start_ == 0 ? window_ : std::vector<std::uint8_t>{};
}

std::optional<std::string> DataFile::SaveBackup(std::string& reason) {
  if (!IsOpen()) {
    reason = "File not open";
    return std::nullopt;
  }
  NewFile copy(calls_, name_ + ".bak");
  int error = copy.Create();
  if (error == 0) error = CopyBytesTo(copy.Handle());
  if (error == 0) error = file_system::CopyPermissions(file_, copy.Handle());
  if (error == 0) error = copy.Finish();
  if (error != 0) {
    reason = Reason(error);
    return std::nullopt;
  }
  std::optional<std::string> saved_as = NameBackup(copy, reason);
  if (!saved_as || !SyncBackupFolder(*saved_as, reason)) return std::nullopt;
  // The journal names it in full, for a run from another folder.
  backup_name_ = file_system::ResolvedName(*saved_as);
  return saved_as;
}

// Copied from the disk, where the file is still as it was read: only the
// stretches that hold data, so that a hole stays a hole and costs neither
// time nor room; the size is set last, for a file that ends in a hole.
int DataFile::CopyBytesTo(FileHandle copy) const {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kWindowSize, size_)));
  for (std::int64_t at = 0; at < size_;) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (const int error = file_system::NextData(file_, at, size_, start, end)) return error;
    if (const int error = CopyStretchTo(copy, start, end, buffer)) return error;
    at = end;
    if (backup_progress_) backup_progress_(at, size_);
  }
  // A file shortened meanwhile would leave its lost end a hole in the copy.
  FileIdentity now;
  if (!file_system::IdentityOf(file_, now)) return LastSystemError();
  if (now.size < size_) return IoFailureError();
  return file_system::SetSize(copy, size_);
}

int DataFile::CopyStretchTo(FileHandle copy, std::int64_t start, std::int64_t end,
                            std::vector<std::uint8_t>& buffer) const {
  for (std::int64_t at = start; at < end;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), end - at));
    const std::int64_t got = ReadFully(calls_, file_, buffer.data(), count, at);
    if (got < 0) return LastSystemError();
    // The file ends early: it was shortened while being copied.
    if (got < static_cast<std::int64_t>(count)) return IoFailureError();
    if (WriteFully(calls_, copy, buffer.data(), count, at) != got) return LastSystemError();
    at += got;
    if (backup_progress_) backup_progress_(at, size_);
  }
  return 0;
}

// The first free name, NAME.bak then NAME.N.bak; never one that is taken.
std::optional<std::string> DataFile::NameBackup(NewFile& copy, std::string& reason) const {
  for (int number = 0; number <= kLastBackupNumber; ++number) {
    const std::string name = BackupName(name_, number);
    const int error = copy.Place(name);
    if (error == 0) return name;
    if (!file_system::NameTaken(error)) {
      // Such as a file system that can neither link nor rename without
      // replacing: the copy is never given a name by a call that could
      // replace another file.
      reason = "the copy could not be given the name " + PrintableText(name) +
               " without risk to a file of that name: " + Reason(error);
      return std::nullopt;
    }
  }
  reason = "every name from " + PrintableText(BackupName(name_, 0)) + " to " +
           PrintableText(BackupName(name_, kLastBackupNumber)) + " is taken";
  return std::nullopt;
}

// The copy's name is durable only once its folder is. A folder that cannot
// be synced at all only warns; one whose sync fails takes the copy away.
bool DataFile::SyncBackupFolder(const std::string& saved_as, std::string& reason) const {
  int error = 0;
  switch (SyncFolderOf(saved_as, calls_, error)) {
    case FolderSync::kDone:
      return true;
    case FolderSync::kUnsupported:
      Notify("Warning: " + FolderSyncWarning(saved_as, error, "backup"));
      return true;
    case FolderSync::kFailed:
      break;
  }
  file_system::Remove(saved_as);
  reason = "the folder " + PrintableText(file_system::FolderOf(saved_as)) +
           " could not be synced: " + Reason(error);
  return false;
}

std::optional<FileError> DataFile::Flush() {
  if (!IsOpen()) return std::nullopt;
  if (failure_) return failure_;
  return WriteBack();
}

std::optional<FileError> DataFile::Close() {
  if (!IsOpen()) return std::nullopt;
  std::optional<FileError> failure = Flush();
  if (!file_system::Close(file_) && !file_system::Interrupted(LastSystemError()) && !failure) {
    failure = FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError())};
  }
  file_ = kNoFile;
  Abandon();
  return failure;
}

void DataFile::Abandon() {
  if (IsOpen()) file_system::Close(file_);
  file_ = kNoFile;
  size_ = 0;
  window_.clear();
  window_.shrink_to_fit();
  original_.clear();
  original_.shrink_to_fit();
  pending_.clear();
  window_start_ = 0;
  dirty_begin_ = dirty_end_ = 0;
}

}  // namespace rfretune
