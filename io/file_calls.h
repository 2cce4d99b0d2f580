// The system calls through which the file session, its journal and the
// backup copy read and write a file's bytes.
// The program uses them as they are; fault tests put a subclass in their
// place to make a read, a write or a sync fail where they choose, the way a
// failing disk would, without touching anything outside the process.
#ifndef RFRETUNE_IO_FILE_CALLS_H_
#define RFRETUNE_IO_FILE_CALLS_H_

#include <cstddef>
#include <cstdint>

namespace rfretune {

// An open file as the system knows it: a descriptor on Linux, a handle on
// Windows. -1 is neither a descriptor nor a handle of an open file.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // As pread, pwrite and fsync (ReadFile and WriteFile at an offset, and
  // FlushFileBuffers, on Windows): -1 on failure, with the reason left for
  // LastSystemError (io/system_error.h).
  virtual std::int64_t ReadAt(FileHandle file, void* buffer, std::size_t count,
                              std::int64_t offset);
  virtual std::int64_t WriteAt(FileHandle file, const void* buffer, std::size_t count,
                               std::int64_t offset);
  virtual int Sync(FileHandle file);
};

// The calls as the system makes them. It holds no state.
FileCalls& SystemFileCalls();

}  // namespace rfretune

#endif  // RFRETUNE_IO_FILE_CALLS_H_
