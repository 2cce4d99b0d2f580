// The program with a failing disk under it: its data file calls fail as the
// environment variable RFRETUNE_FAULT says, so that tests can watch what the
// real run flow does with a read, write or sync error, or memory running
// out, without any help from outside the process.
//
//   read@N     every read of a byte at offset N or beyond fails with EIO
//   write@N    writing fails with EIO once N bytes have been written
//   sync       making the file durable fails with EIO
//
// (On Windows the failure is ERROR_IO_DEVICE, the same failing disk.)
//   alloc      memory runs out when the file is first read
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "io/system_error.h"
#include "io/terminal.h"

#if defined(_WIN32)
#include "io/wide_text.h"
#endif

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

  std::int64_t ReadAt(FileHandle file, void* buffer, std::size_t count,
                      std::int64_t offset) override {
    if (alloc_fails_) throw std::bad_alloc();
    if (read_from_ >= 0 && offset + static_cast<std::int64_t>(count) > read_from_) {
      // As a disk with a bad sector: the bytes before it come, then EIO.
      if (offset >= read_from_) {
        SetLastSystemError(IoFailureError());
        return -1;
      }
      count = static_cast<std::size_t>(read_from_ - offset);
    }
    return FileCalls::ReadAt(file, buffer, count, offset);
  }

  std::int64_t WriteAt(FileHandle file, const void* buffer, std::size_t count,
                       std::int64_t offset) override {
    if (write_limit_ >= 0) {
      if (written_ >= write_limit_) {
        SetLastSystemError(IoFailureError());
        return -1;
      }
      count = std::min<std::size_t>(count, static_cast<std::size_t>(write_limit_ - written_));
    }
    const std::int64_t put = FileCalls::WriteAt(file, buffer, count, offset);
    if (put > 0) written_ += put;
    return put;
  }

  int Sync(FileHandle file) override {
    if (sync_fails_) {
      SetLastSystemError(IoFailureError());
      return -1;
    }
    return FileCalls::Sync(file);
  }

 private:
  std::int64_t read_from_ = -1;
  std::int64_t write_limit_ = -1;
  std::int64_t written_ = 0;
  bool sync_fails_ = false;
  bool alloc_fails_ = false;
};

}  // namespace
}  // namespace rfretune

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  using namespace rfretune;
  if (!PrepareStandardStreams()) return 1;
  const char* fault = std::getenv("RFRETUNE_FAULT");
  FaultyFileCalls calls(fault ? fault : "");
  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunProgram(argc, pointers.data(), calls);
}
#else
int main(int argc, char** argv) {
  using namespace rfretune;
  if (!PrepareStandardStreams()) return 1;
  const char* fault = std::getenv("RFRETUNE_FAULT");
  FaultyFileCalls calls(fault ? fault : "");
  return RunProgram(argc, argv, calls);
}
#endif
