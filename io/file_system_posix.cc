#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/file_system.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

std::string Reason(int error) { return SystemErrorText(error); }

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

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity IdentityFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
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

namespace file_system {

std::optional<FileError> OpenExisting(const std::string& name, bool read_only, FileHandle& file,
                                      FileIdentity& identity) {
  // The name is looked at before it is opened: opening a FIFO or a device
  // can itself disturb whoever else uses it (a reader blocked on a FIFO is
  // released by a writer's open).
  struct stat named;
  if (stat(name.c_str(), &named) != 0) return OpenFailure(name, errno);
  if (S_ISDIR(named.st_mode)) return FileError{FileErrorKind::kCannotOpen, Reason(EISDIR)};
  if (!S_ISREG(named.st_mode)) return FileError{FileErrorKind::kCannotOpen, "Not a regular file"};

  // O_NONBLOCK keeps the open from hanging should a FIFO take the file's
  // place after the look above; the check below then refuses it.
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
  file = fd;
  identity = IdentityFrom(info);
  return std::nullopt;
}

bool IdentityOf(FileHandle file, FileIdentity& identity) {
  struct stat info;
  if (fstat(static_cast<int>(file), &info) != 0) return false;
  identity = IdentityFrom(info);
  return true;
}

bool IdentityOfName(const std::string& name, FileIdentity& identity) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0) return false;
  identity = IdentityFrom(info);
  return true;
}

bool Interrupted(int error) { return error == EINTR; }

bool Close(FileHandle file) { return close(static_cast<int>(file)) == 0; }

FileHandle CreateNew(const std::string& name, bool& taken) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  taken = fd < 0 && errno == EEXIST;
  return fd < 0 ? kNoFile : fd;
}

FileHandle OpenToRead(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    close(fd);
    errno = error == 0 ? EINVAL : error;
    return kNoFile;
  }
  return fd;
}

bool NoSuchFile(int error) { return error == ENOENT; }

int NextData(FileHandle file, std::int64_t from, std::int64_t size, std::int64_t& start,
             std::int64_t& end) {
  const int fd = static_cast<int>(file);
  start = from;
  end = size;
#if !defined(SEEK_DATA)
  // A C library that cannot ask for holes (emscripten's, which the page's
  // build compiles this with): the rest is copied.
  (void)fd;
  return 0;
#else
  const off_t data = lseek(fd, from, SEEK_DATA);
  if (data < 0) {
    // Nothing but a hole up to the end of the file.
    if (errno == ENXIO) start = size;
    // A system or file system that tells no holes: the rest is copied.
    if (errno == ENXIO || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP) return 0;
    return errno;
  }
  if (data >= size) {
    start = size;
    return 0;
  }
  start = data;
  const off_t hole = lseek(fd, start, SEEK_HOLE);
  if (hole < 0 && errno != ENXIO && errno != EINVAL) return errno;
  // Every file ends in a hole, so none found means data up to the end; a
  // file shortened meanwhile shows as a short read.
  if (hole > start && hole < size) end = hole;
  return 0;
#endif
}

int SetSize(FileHandle file, std::int64_t size) {
  while (ftruncate(static_cast<int>(file), size) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int CopyPermissions(FileHandle from, FileHandle to) {
  struct stat info;
  if (fstat(static_cast<int>(from), &info) != 0) return errno;
  // A backup is data: run by root, a copy of a setuid file would otherwise
  // be a root-owned setuid program made of bytes another user controls.
  mode_t mode = info.st_mode & 0777;
  // The owner and group first, so that the group's bits never apply to the
  // wrong group. Root may give any; an ordinary user its own file to a
  // group it is in. Otherwise the copy is the process's, and only the
  // owner's bits are kept.
  if (fchown(static_cast<int>(to), info.st_uid, info.st_gid) != 0) mode &= 0700;
  if (fchmod(static_cast<int>(to), mode) != 0) return errno;
  return 0;
}

int PlaceWithoutReplacing(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  const int link_error = errno;
  // FAT and exFAT have no links; a rename that refuses to replace serves.
  if (link_error != EPERM && link_error != ENOTSUP && link_error != EOPNOTSUPP &&
      link_error != ENOSYS && link_error != EMLINK) {
    return link_error;
  }
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno == EINVAL || errno == ENOSYS ? link_error : errno;
#else
  // A C library without it (emscripten's): no rename that refuses to replace.
  return link_error;
#endif
}

bool NameTaken(int error) { return error == EEXIST; }

int SyncNameOf(const std::string& name, FileCalls& calls) {
  int error = 0;
  const int folder = open(ParentFolder(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || calls.Sync(folder) != 0) error = errno;
  if (folder >= 0) close(folder);
  return error;
}

bool FolderSyncUnsupported(int error) {
  return error == EACCES || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

std::string FolderOf(const std::string& name) { return ParentFolder(name); }

std::string ResolvedName(const std::string& name) {
  char* resolved = realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return name;
  std::string whole = resolved;
  std::free(resolved);
  return whole;
}

void Remove(const std::string& name) { unlink(name.c_str()); }

void RemoveIfRegularFile(const std::string& name) {
  struct stat info;
  if (lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(name.c_str());
}

}  // namespace file_system

std::int64_t FileCalls::ReadAt(FileHandle file, void* buffer, std::size_t count,
                               std::int64_t offset) {
  return pread(static_cast<int>(file), buffer, count, offset);
}

std::int64_t FileCalls::WriteAt(FileHandle file, const void* buffer, std::size_t count,
                                std::int64_t offset) {
  return pwrite(static_cast<int>(file), buffer, count, offset);
}

int FileCalls::Sync(FileHandle file) { return fsync(static_cast<int>(file)); }

FileCalls& SystemFileCalls() {
  static FileCalls calls;
  return calls;
}

int LastSystemError() { return errno; }

void SetLastSystemError(int error) { errno = error; }

int IoFailureError() { return EIO; }

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace rfretune
