// What the file session needs of the system beyond reading and writing
// bytes: opening a data file and holding it against other programs, telling
// the file's identity, copying it with its holes into a backup's new file
// and making that file and its name durable. One implementation per system
// (file_system_posix.cc, file_system_windows.cc); only io/ uses it.
#ifndef RFRETUNE_IO_FILE_SYSTEM_H_
#define RFRETUNE_IO_FILE_SYSTEM_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/file_calls.h"
#include "io/file_error.h"

namespace rfretune::file_system {

// Opens an existing regular file on a disk, for reading only or for reading
// and writing, and holds it against other runs for as long as it is open:
// against every other run when it is opened for writing, against runs that
// write when it is opened only for reading. A folder, a special file or a
// device (a FIFO, CON, NUL.DAT) is refused before it is opened, so that
// opening it cannot disturb whoever else uses it. On success `file` and
// `identity` describe the open file.
std::optional<FileError> OpenExisting(const std::string& name, bool read_only, FileHandle& file,
                                      FileIdentity& identity);

// The identity of the open file; false with the reason left for
// LastSystemError.
bool IdentityOf(FileHandle file, FileIdentity& identity);
// The identity of whatever the name leads to now; false when it leads
// nowhere.
bool IdentityOfName(const std::string& name, FileIdentity& identity);

// True when a call failed only because a signal interrupted it.
bool Interrupted(int error);

// Closes the file; false, with the reason left for LastSystemError, when
// the system reports a failure.
bool Close(FileHandle file);

// Creates a new file of that name to be written, never over an existing
// file nor through a link. kNoFile when it cannot; then `taken` says
// whether the name was already taken.
FileHandle CreateNew(const std::string& name, bool& taken);
// Opens an existing regular file, not through a link, to be read, or read
// and written; kNoFile, with the reason left for LastSystemError, when it
// cannot (NoSuchFile tells a name that leads nowhere). A FIFO or a device
// is never opened: look at the name first (LookAt).
FileHandle OpenToRead(const std::string& name, bool to_write = false);

// What lies under a name, seen without following a link and without
// opening it, and whether its owner is one a run may trust with the data
// file's bytes.
enum class NameHolds { kNothing, kRegularFile, kFolder, kLink, kFifo, kSocket, kDevice, kOther };
struct NameLook {
  NameHolds holds = NameHolds::kNothing;
  std::uint64_t volume = 0;
  std::uint64_t number = 0;
  std::int64_t size = 0;
  std::uint64_t links = 0;
  // The owner as it is to be shown: a user's name, else its number.
  std::string owner;
  // Owned by the user running the program.
  bool owned_by_runner = true;
  // Owned by the user running the program, by the owner of the data file
  // or by the system's administrator (root; Administrators or SYSTEM).
  // Where the file system has no owners, true.
  bool owner_trusted = true;
  // Users other than its owner may write it who may not write the data
  // file (group or other write bits; Windows' access lists are not judged).
  bool others_may_write = false;
};
// 0 or the reason the name could not be looked at; a name that leads
// nowhere is kNothing, and no failure. `data_file` is the open data file
// whose owner is trusted.
int LookAt(const std::string& name, FileHandle data_file, NameLook& look);

// Whether the running user may write the file of that name, as far as its
// permissions tell; nothing is opened.
bool MayWrite(const std::string& name);

// The names in the folder of `stem` that begin with the last part of
// `stem` and end with `ending`, each with the folder in front as `stem`
// has it.
std::vector<std::string> NamesLike(const std::string& stem, const std::string& ending);
bool NoSuchFile(int error);
// True for the reasons a file may give for refusing access to it.
bool AccessDenied(int error);
// The next stretch of the open file at or after `from`, and before `size`,
// that may hold data: [start, end), with `end` after `start`, or `start`
// and `end` both `size` when only a hole is left. Where the file system
// tells no holes, the rest of the file is one stretch. 0 or the reason.
int NextData(FileHandle file, std::int64_t from, std::int64_t size, std::int64_t& start,
             std::int64_t& end);
// Makes the file `size` bytes long; bytes added read as zeros and, where
// the file system keeps holes, take no room. 0 or the reason.
int SetSize(FileHandle file, std::int64_t size);
// Gives the copy the owner, the group and the permission bits of the file
// it copies, never the setuid, setgid and sticky bits. Where the process
// may not give the owner and group, the copy stays the process's with the
// owner's bits alone, so that nobody can read it who could not read the
// file. 0 or the reason.
// `keep` masks the permission bits given.
int CopyPermissions(FileHandle from, FileHandle to, unsigned keep = 0777);
// Gives the whole file at `from` the name `to`, never over an existing
// file: a rename that refuses to replace, or where the system has none, a
// link and then the removal of the name `from`. 0, or the reason;
// NameTaken tells the reason "that name is taken".
int PlaceWithoutReplacing(const std::string& from, const std::string& to);
bool NameTaken(int error);
// Makes the name of a new file, or a file's removal, durable where the
// system needs that done apart from the file's bytes; 0 or the reason.
int SyncNameOf(const std::string& name, FileCalls& calls);
// True for the reasons a folder may give for not being synced without
// anything being wrong with it: it cannot be read, or its file system does
// not sync folders.
bool FolderSyncUnsupported(int error);
// The folder the name lies in, as it is to be shown.
std::string FolderOf(const std::string& name);
// The name the file is reached by once every link on the way is followed;
// the name itself when that cannot be told.
std::string ResolvedName(const std::string& name);
// A full name as it is best shown: relative to the current folder when it
// lies below it, else in full.
std::string ShownName(const std::string& full_name);
void Remove(const std::string& name);
// Removes the name when it leads to a regular file, not through a link.
void RemoveIfRegularFile(const std::string& name);
}  // namespace rfretune::file_system

#endif  // RFRETUNE_IO_FILE_SYSTEM_H_
