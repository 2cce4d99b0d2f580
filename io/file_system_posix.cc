#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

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
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino),
          info.st_size,
          Nanoseconds(info.st_mtim),
          Nanoseconds(info.st_ctim),
          static_cast<std::uint64_t>(info.st_nlink)};
}

// The user's name as /etc/passwd gives it, else "uid N". (The system's
// own look-up would load the C library's name services at run time, which
// a statically linked program cannot count on.)
std::string UserName(uid_t user) {
  const std::string number = std::to_string(user);
  if (std::FILE* users = std::fopen("/etc/passwd", "re")) {
    char line[1024];
    while (std::fgets(line, sizeof line, users) != nullptr) {
      // name:password:uid:...
      const std::string_view entry = line;
      const std::size_t first = entry.find(':');
      const std::size_t second = entry.find(':', first + 1);
      const std::size_t third = entry.find(':', second + 1);
      if (first == 0 || first == std::string_view::npos || second == std::string_view::npos ||
          third == std::string_view::npos) {
        continue;
      }
      if (entry.substr(second + 1, third - second - 1) == number) {
        std::fclose(users);
        return std::string(entry.substr(0, first));
      }
    }
    std::fclose(users);
  }
  return "uid " + number;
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

FileHandle OpenToRead(const std::string& name, bool to_write) {
  const int fd = open(name.c_str(), (to_write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY |
                                        O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return kNoFile;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return kNoFile;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int LookAt(const std::string& name, FileHandle data_file, NameLook& look) {
  look = NameLook{};
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISREG(info.st_mode)) {
    look.holds = NameHolds::kRegularFile;
  } else if (S_ISDIR(info.st_mode)) {
    look.holds = NameHolds::kFolder;
  } else if (S_ISLNK(info.st_mode)) {
    look.holds = NameHolds::kLink;
  } else if (S_ISFIFO(info.st_mode)) {
    look.holds = NameHolds::kFifo;
  } else if (S_ISSOCK(info.st_mode)) {
    look.holds = NameHolds::kSocket;
  } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    look.holds = NameHolds::kDevice;
  } else {
    look.holds = NameHolds::kOther;
  }
  look.volume = static_cast<std::uint64_t>(info.st_dev);
  look.number = static_cast<std::uint64_t>(info.st_ino);
  look.size = info.st_size;
  look.links = static_cast<std::uint64_t>(info.st_nlink);
  look.owner = UserName(info.st_uid);
  look.owned_by_runner = info.st_uid == geteuid();
  struct stat data;
  const bool data_known = fstat(static_cast<int>(data_file), &data) == 0;
  look.owner_trusted =
      look.owned_by_runner || (data_known && data.st_uid == info.st_uid) || info.st_uid == 0;
  // Write for the group or others counts only beyond what the data file
  // gives them: whoever may write the file itself gains nothing by writing
  // its journal, and a file system without permission bits (FAT mounted
  // for everyone, some shared folders) shows both alike.
  const mode_t others = S_IWGRP | S_IWOTH;
  look.others_may_write = (info.st_mode & others & ~(data_known ? data.st_mode : 0)) != 0;
  return 0;
}

bool MayWrite(const std::string& name) {
#if defined(AT_EACCESS) && !defined(__EMSCRIPTEN__)
  return faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
#else
  return access(name.c_str(), W_OK) == 0;
#endif
}

std::vector<std::string> NamesLike(const std::string& stem, const std::string& ending) {
  std::vector<std::string> names;
  const std::size_t slash = stem.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : stem.substr(0, slash + 1);
  const std::string start = slash == std::string::npos ? stem : stem.substr(slash + 1);
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view found = entry->d_name;
    if (found.size() >= start.size() + ending.size() && found.substr(0, start.size()) == start &&
        found.substr(found.size() - ending.size()) == ending) {
      names.push_back(folder + std::string(found));
    }
  }
  closedir(listing);
  return names;
}

bool NoSuchFile(int error) { return error == ENOENT; }

bool AccessDenied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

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

int CopyPermissions(FileHandle from, FileHandle to, unsigned keep) {
  struct stat info;
  if (fstat(static_cast<int>(from), &info) != 0) return errno;
  // A backup is data: run by root, a copy of a setuid file would otherwise
  // be a root-owned setuid program made of bytes another user controls.
  mode_t mode = info.st_mode & 0777 & static_cast<mode_t>(keep);
  // The owner and group first, so that the group's bits never apply to the
  // wrong group. Root may give any; an ordinary user its own file to a
  // group it is in. Otherwise the copy is the process's, and only the
  // owner's bits are kept.
  if (fchown(static_cast<int>(to), info.st_uid, info.st_gid) != 0) mode &= 0700;
  if (fchmod(static_cast<int>(to), mode) != 0) return errno;
  return 0;
}

int PlaceWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // A file system or kernel without it goes on to a link; any other
  // reason is the answer.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
#endif
  // The link gives the file a second name for a moment; a run that finds
  // the file under both names (this one killed in between) removes the
  // partial one, its own, before it counts the file's names.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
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

std::string ShownName(const std::string& full_name) {
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return full_name;
  std::string folder = here;
  std::free(here);
  if (folder != "/") folder += '/';
  if (full_name.size() > folder.size() && full_name.compare(0, folder.size(), folder) == 0) {
    return full_name.substr(folder.size());
  }
  return full_name;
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

}  // namespace rfretune
