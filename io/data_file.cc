#include "io/data_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/signals.h"

namespace rfretune {
namespace {

// Every layout the program knows lies well inside the first window, so a
// run reads its file with one call and writes it back with one; the cap
// keeps memory bounded when a mistaken huge file is named.
constexpr std::int64_t kWindowSize = 1024 * 1024;

std::string Reason(int error) { return std::strerror(error); }

std::string ParentFolder(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Why an open for reading and writing failed, told apart from a file that
// reads but cannot be written, which is refused untouched.
FileError OpenFailure(const std::string& name, int error) {
  if (error == ENOENT && IsFolder(ParentFolder(name))) {
    return {FileErrorKind::kNotFound, Reason(error)};
  }
  if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY) {
    const int read_only = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (read_only >= 0) {
      close(read_only);
      return {FileErrorKind::kCannotWrite, Reason(error)};
    }
    return {FileErrorKind::kCannotOpen, Reason(errno)};
  }
  return {FileErrorKind::kCannotOpen, Reason(error)};
}

}  // namespace

DataFile::~DataFile() { Abandon(); }

std::optional<FileError> DataFile::Open(const std::string& name) {
  Close();
  // The system reads a name only up to a NUL byte, so such a name would open
  // some other file than the one named, whose ending chose the handler.
  if (name.find('\0') != std::string::npos) {
    return FileError{FileErrorKind::kCannotOpen, Reason(EINVAL)};
  }
  // The name is looked at before it is opened: opening a FIFO or a device
  // can itself disturb whoever else uses it (a reader blocked on a FIFO is
  // released by a writer's open).
  struct stat named;
  if (stat(name.c_str(), &named) != 0) return OpenFailure(name, errno);
  if (S_ISDIR(named.st_mode)) return FileError{FileErrorKind::kCannotOpen, Reason(EISDIR)};
  if (!S_ISREG(named.st_mode)) return FileError{FileErrorKind::kCannotOpen, "Not a regular file"};

  // O_NONBLOCK keeps the open from hanging should a FIFO take the file's
  // place after the look above; the check below then refuses it.
  const bool read_only = access_ == DataFileAccess::kReadOnly;
  const int fd =
      open(name.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenFailure(name, errno);
  struct stat info;
  std::optional<FileError> refusal;
  if (fstat(fd, &info) != 0) {
    refusal = FileError{FileErrorKind::kCannotOpen, Reason(errno)};
  } else if (!S_ISREG(info.st_mode) || info.st_dev != named.st_dev || info.st_ino != named.st_ino) {
    refusal = FileError{FileErrorKind::kCannotOpen, "Not a regular file"};
  } else if (flock(fd, (read_only ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    // Another run holds it. (Where the file system has no locks the run
    // goes on unlocked, as it would have before locks were taken.)
    refusal = FileError{FileErrorKind::kInUse, ""};
  }
  if (refusal) {
    close(fd);
    return refusal;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  name_ = name;
  size_ = info.st_size;
  Remember(info);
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

void DataFile::Remember(const struct ::stat& info) {
  identity_ = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool DataFile::Contains(std::int64_t offset, std::int64_t count) const {
  return fd_ >= 0 && offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
}

std::optional<FileError> DataFile::ReadWindow(std::int64_t start) {
  const std::int64_t length = std::min(kWindowSize, size_ - start);
  window_.assign(static_cast<std::size_t>(length), 0);
  window_start_ = start;
  dirty_begin_ = dirty_end_ = 0;
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t got = calls_.ReadAt(fd_, window_.data() + done,
                                      static_cast<std::size_t>(length - done), start + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FileError{FileErrorKind::kCannotRead, Reason(errno)};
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
  struct stat named;
  if (stat(name_.c_str(), &named) != 0 || named.st_dev != identity_.device ||
      named.st_ino != identity_.inode) {
    return FileError{FileErrorKind::kChanged, "replaced"};
  }
  struct stat info;
  if (fstat(fd_, &info) != 0) return FileError{FileErrorKind::kChanged, Reason(errno)};
  if (info.st_size < identity_.size) return FileError{FileErrorKind::kChanged, "shortened"};
  if (info.st_size != identity_.size || !SameTime(info.st_mtim, identity_.modified) ||
      !SameTime(info.st_ctim, identity_.changed)) {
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
      const ssize_t put = calls_.WriteAt(fd_, window_.data() + at, dirty_end_ - at,
                                         window_start_ + static_cast<std::int64_t>(at));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        failure = FileError{FileErrorKind::kWriteFailed, Reason(put < 0 ? errno : EIO)};
      } else {
        written_ = true;
        at += static_cast<std::size_t>(put);
      }
    }
    if (!failure && calls_.Sync(fd_) != 0) {
      failure = FileError{FileErrorKind::kWriteFailed, Reason(errno)};
    }
    struct stat info;
    if (!failure && fstat(fd_, &info) == 0) Remember(info);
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
  if (fd_ >= 0 && window_start_ != 0) MoveWindow(0);
  return window_start_ == 0 ? window_ : std::vector<std::uint8_t>{};
}

std::optional<std::string> DataFile::SaveBackup(std::string& reason) {
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0) {
    reason = Reason(fd_ < 0 ? EBADF : errno);
    return std::nullopt;
  }
  std::string saved_as;
  int out = -1;
  for (int number = 0; out < 0; ++number) {
    saved_as = number == 0 ? name_ + ".bak" : name_ + "." + std::to_string(number) + ".bak";
    out = open(saved_as.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0 && (errno != EEXIST || number >= 9999)) {
      reason = Reason(errno);
      return std::nullopt;
    }
  }
  // Copied from the disk, where the file is still as it was read.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kWindowSize, size_)));
  int error = 0;
  for (std::int64_t at = 0; at < size_ && error == 0;) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(buffer.size()), size_ - at));
    const ssize_t got = calls_.ReadAt(fd_, buffer.data(), count, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : EIO;
      break;
    }
    for (ssize_t put_so_far = 0; put_so_far < got && error == 0;) {
      const ssize_t put = calls_.WriteAt(out, buffer.data() + put_so_far,
                                         static_cast<std::size_t>(got - put_so_far),
                                         at + put_so_far);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) error = put < 0 ? errno : EIO;
      if (put > 0) put_so_far += put;
    }
    at += got;
  }
  if (error == 0 && fchmod(out, info.st_mode & 07777) != 0) error = errno;
  if (error == 0 && calls_.Sync(out) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0) {
    // The copy's name is durable only once its folder is.
    const int folder = open(ParentFolder(name_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || calls_.Sync(folder) != 0) error = errno;
    if (folder >= 0) close(folder);
  }
  if (error != 0) {
    unlink(saved_as.c_str());
    reason = Reason(error);
    return std::nullopt;
  }
  return saved_as;
}

std::optional<FileError> DataFile::Flush() {
  if (fd_ < 0) return std::nullopt;
  if (failure_) return failure_;
  return WriteBack();
}

std::optional<FileError> DataFile::Close() {
  if (fd_ < 0) return std::nullopt;
  std::optional<FileError> failure = Flush();
  if (close(fd_) != 0 && errno != EINTR && !failure) {
    failure = FileError{FileErrorKind::kWriteFailed, Reason(errno)};
  }
  fd_ = -1;
  Abandon();
  return failure;
}

void DataFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
  window_.clear();
  window_.shrink_to_fit();
  original_.clear();
  original_.shrink_to_fit();
  window_start_ = 0;
  dirty_begin_ = dirty_end_ = 0;
}

ssize_t FileCalls::ReadAt(int fd, void* buffer, std::size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

ssize_t FileCalls::WriteAt(int fd, const void* buffer, std::size_t count, off_t offset) {
  return pwrite(fd, buffer, count, offset);
}

int FileCalls::Sync(int fd) { return fsync(fd); }

FileCalls& SystemFileCalls() {
  static FileCalls calls;
  return calls;
}

}  // namespace rfretune
