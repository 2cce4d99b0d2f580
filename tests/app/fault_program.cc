// The program with a failing disk under it: its data file calls fail as the
// environment variable RFRETUNE_FAULT says, so that tests can watch what the
// real run flow does with a read, write or sync error, or memory running
// out, without any help from outside the process.
//
//   read@N     every read of a byte at offset N or beyond fails with EIO
//   write@N    writing fails with EIO once N bytes have been written
//   sync       making the file durable fails with EIO
//   alloc      memory runs out when the file is first read
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "io/terminal.h"

namespace rfretune {
namespace {

class FaultyFileCalls : public FileCalls {
 public:
  explicit FaultyFileCalls(const std::string& fault) {
    if (fault.rfind("read@", 0) == 0) read_from_ = std::stoll(fault.substr(5));
    if (fault.rfind("write@", 0) == 0) write_limit_ = std::stoll(fault.substr(6));
    sync_fails_ = fault == "sync";
    alloc_fails_ = fault == "alloc";
  }

  ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) override {
    if (alloc_fails_) throw std::bad_alloc();
    if (read_from_ >= 0 && offset + static_cast<off_t>(count) > read_from_) {
      // As a disk with a bad sector: the bytes before it come, then EIO.
      if (offset >= read_from_) {
        errno = EIO;
        return -1;
      }
      count = static_cast<std::size_t>(read_from_ - offset);
    }
    return FileCalls::ReadAt(fd, buffer, count, offset);
  }

  ssize_t WriteAt(int fd, const void* buffer, std::size_t count, off_t offset) override {
    if (write_limit_ >= 0) {
      if (written_ >= write_limit_) {
        errno = EIO;
        return -1;
      }
      count = std::min<std::size_t>(count, static_cast<std::size_t>(write_limit_ - written_));
    }
    const ssize_t put = FileCalls::WriteAt(fd, buffer, count, offset);
    if (put > 0) written_ += put;
    return put;
  }

  int Sync(int fd) override {
    if (sync_fails_) {
      errno = EIO;
      return -1;
    }
    return FileCalls::Sync(fd);
  }

 private:
  off_t read_from_ = -1;
  off_t write_limit_ = -1;
  off_t written_ = 0;
  bool sync_fails_ = false;
  bool alloc_fails_ = false;
};

}  // namespace
}  // namespace rfretune

int main(int argc, char** argv) {
  using namespace rfretune;
  if (!PrepareStandardStreams()) return 1;
  const char* fault = std::getenv("RFRETUNE_FAULT");
  FaultyFileCalls calls(fault ? fault : "");
  return RunProgram(argc, argv, calls);
}
