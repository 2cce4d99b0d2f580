// The system calls through which a DataFile reads and writes its bytes.
// The program uses them as they are; fault tests put a subclass in their
// place to make a read, a write or a sync fail where they choose, the way a
// failing disk would, without touching anything outside the process.
#ifndef RFRETUNE_IO_FILE_CALLS_H_
#define RFRETUNE_IO_FILE_CALLS_H_

#include <sys/types.h>

#include <cstddef>

namespace rfretune {

class FileCalls {
 public:
  virtual ~FileCalls() = default;
  // As pread, pwrite and fsync: -1 with errno set on failure.
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset);
  virtual ssize_t WriteAt(int fd, const void* buffer, std::size_t count, off_t offset);
  virtual int Sync(int fd);
};

// The calls as the system makes them. It holds no state.
FileCalls& SystemFileCalls();

}  // namespace rfretune

#endif  // RFRETUNE_IO_FILE_CALLS_H_
