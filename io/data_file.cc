#include "io/data_file.h"

#include <algorithm>

#include "io/file_system.h"
#include "io/signals.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

// Every layout the program knows lies well inside the first window, so a
// run reads its file with one call and writes it back with one; the cap
// keeps memory bounded when a mistaken huge file is named.
constexpr std::int64_t kWindowSize = 1024 * 1024;

std::string Reason(int error) { return SystemErrorText(error); }

}  // namespace

DataFile::~DataFile() { Abandon(); }

std::optional<FileError> DataFile::Open(const std::string& name) {
  Close();
  const bool read_only = access_ == DataFileAccess::kReadOnly;
  FileHandle file = kNoFile;
  FileIdentity identity;
  if (std::optional<FileError> refusal =
          file_system::OpenExisting(name, read_only, file, identity)) {
    return refusal;
  }
  file_ = file;
  name_ = name;
  size_ = identity.size;
  identity_ = identity;
  failure_.reset();
  written_ = false;
  before_first_write_done_ = false;
  changes_.clear();
  if (std::optional<FileError> error = ReadWindow(0)) {
    Abandon();
    return error;
  }
  return std::nullopt;
}

bool DataFile::Contains(std::int64_t offset, std::int64_t count) const {
  return IsOpen() && offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
}

std::optional<FileError> DataFile::ReadWindow(std::int64_t start) {
  const std::int64_t length = std::min(kWindowSize, size_ - start);
  window_.assign(static_cast<std::size_t>(length), 0);
  window_start_ = start;
  dirty_begin_ = dirty_end_ = 0;
  std::int64_t done = 0;
  while (done < length) {
    const std::int64_t got = calls_.ReadAt(file_, window_.data() + done,
                                           static_cast<std::size_t>(length - done), start + done);
    if (got < 0 && file_system::Interrupted(LastSystemError())) continue;
    if (got < 0) return FileError{FileErrorKind::kCannotRead, Reason(LastSystemError())};
    if (got == 0) return FileError{FileErrorKind::kCannotRead, "File shortened while being read"};
    done += got;
  }
  if (access_ == DataFileAccess::kReadOnly) original_ = window_;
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

std::uint8_t DataFile::ReadByte(std::int64_t offset) {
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

// Writes the changed span of the window with one call and makes it durable.
// Any failure drops what was not written and stops all further writes.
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
  if (!failure) {
    EndingSignalsHeld held;
    std::size_t at = dirty_begin_;
    while (at < dirty_end_ && !failure) {
      const std::int64_t put = calls_.WriteAt(file_, window_.data() + at, dirty_end_ - at,
                                              window_start_ + static_cast<std::int64_t>(at));
      if (put < 0 && file_system::Interrupted(LastSystemError())) continue;
      if (put <= 0) {
        failure = FileError{FileErrorKind::kWriteFailed,
                            Reason(put < 0 ? LastSystemError() : IoFailureError())};
      } else {
        written_ = true;
        at += static_cast<std::size_t>(put);
      }
    }
    if (!failure && calls_.Sync(file_) != 0) {
      failure = FileError{FileErrorKind::kWriteFailed, Reason(LastSystemError())};
    }
    FileIdentity now;
    if (!failure && file_system::IdentityOf(file_, now)) identity_ = now;
  }
  dirty_begin_ = dirty_end_ = 0;
  if (failure) failure_ = failure;
  return failure;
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
  FileIdentity identity;
  if (!IsOpen() || !file_system::IdentityOf(file_, identity)) {
    reason = IsOpen() ? Reason(LastSystemError()) : "File not open";
    return std::nullopt;
  }
  std::string saved_as;
  FileHandle out = kNoFile;
  for (int number = 0; out == kNoFile; ++number) {
    saved_as = number == 0 ? name_ + ".bak" : name_ + "." + std::to_string(number) + ".bak";
    bool taken = false;
    out = file_system::CreateNew(saved_as, taken);
    if (out == kNoFile && (!taken || number >= 9999)) {
      reason = Reason(LastSystemError());
      return std::nullopt;
    }
  }
  // Copied from the disk, where the file is still as it was read.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kWindowSize, size_)));
  int error = 0;
  for (std::int64_t at = 0; at < size_ && error == 0;) {
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), size_ - at));
    const std::int64_t got = calls_.ReadAt(file_, buffer.data(), count, at);
    if (got < 0 && file_system::Interrupted(LastSystemError())) continue;
    if (got <= 0) {
      error = got < 0 ? LastSystemError() : IoFailureError();
      break;
    }
    for (std::int64_t put_so_far = 0; put_so_far < got && error == 0;) {
      const std::int64_t put =
          calls_.WriteAt(out, buffer.data() + put_so_far,
                         static_cast<std::size_t>(got - put_so_far), at + put_so_far);
      if (put < 0 && file_system::Interrupted(LastSystemError())) continue;
      if (put <= 0) error = put < 0 ? LastSystemError() : IoFailureError();
      if (put > 0) put_so_far += put;
    }
    at += got;
  }
  if (error == 0) error = file_system::CopyPermissions(file_, out);
  if (error == 0 && calls_.Sync(out) != 0) error = LastSystemError();
  if (!file_system::Close(out) && error == 0) error = LastSystemError();
  // The copy's name is durable only once its folder is.
  if (error == 0) error = file_system::SyncNameOf(saved_as, calls_);
  if (error != 0) {
    file_system::Remove(saved_as);
    reason = Reason(error);
    return std::nullopt;
  }
  return saved_as;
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
  window_start_ = 0;
  dirty_begin_ = dirty_end_ = 0;
}

}  // namespace rfretune
