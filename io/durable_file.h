// Reading and writing whole spans of a file, and new files that appear
// under their name only once they are whole and durable: the pieces the
// data file, its backup and its journal are made of.
#ifndef RFRETUNE_IO_DURABLE_FILE_H_
#define RFRETUNE_IO_DURABLE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "io/file_calls.h"
#include "io/signals.h"

namespace rfretune {

// Reads `count` bytes at `offset`, going on after interrupted and short
// reads. Returns how many were read, fewer only where the file ends; -1 on
// failure, with the reason left for LastSystemError.
std::int64_t ReadFully(FileCalls& calls, FileHandle file, void* buffer, std::size_t count,
                       std::int64_t offset);

// Writes `count` bytes at `offset`, going on after interrupted and short
// writes. Returns how many were written: all of them, or fewer on failure,
// with the reason left for LastSystemError.
std::int64_t WriteFully(FileCalls& calls, FileHandle file, const void* buffer,
                        std::size_t count, std::int64_t offset);

// What became of a folder sync: done, not possible there (the folder cannot
// be read, or its file system does not sync folders: the new name may not
// survive a power cut, nothing worse), or failed.
enum class FolderSync { kDone, kUnsupported, kFailed };
FolderSync SyncFolderOf(const std::string& name, FileCalls& calls, int& error);
// The warning for a folder that could not be synced: "the folder X could
// not be synced: REASON; the WHAT's name may not survive a power cut".
std::string FolderSyncWarning(const std::string& name, int error, const std::string& what);

// A new file written under a temporary name, which it keeps until Place
// gives it its own; whatever ends the run before that (a failure, an
// ending signal) removes the temporary, so that no file is ever left
// under the real name with only part of its bytes. The temporary is
// STEM.RANDOM.partial, made anew, so that nobody can take it first.
class NewFile {
 public:
  NewFile(FileCalls& calls, std::string stem);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates the temporary under a name nobody has; 0 or the reason.
  int Create();
  FileHandle Handle() const { return file_; }
  // Makes the bytes durable and closes the file; 0 or the reason.
  int Finish();
  // Gives the finished file the name, never over an existing file; 0 or
  // the reason (file_system::NameTaken tells a taken name).
  int Place(const std::string& name);

 private:
  void Discard();

  FileCalls& calls_;
  std::string stem_;
  std::string temporary_;
  FileHandle file_ = kNoFile;
  bool exists_ = false;
  std::optional<RemoveOnEndingSignal> removal_;  // while the temporary exists
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_DURABLE_FILE_H_
