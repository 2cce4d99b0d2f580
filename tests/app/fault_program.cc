// The program with a failing disk under it: its data file calls fail as the
// environment variable RFRETUNE_FAULT says, so that tests can watch what the
// real run flow does with a read, write or sync error, or memory running
// out, without any help from outside the process.
//
//   read@N     every read of a byte at offset N or beyond fails with EIO
//   write@N    writing fails with EIO once N bytes have been written
//   sync       making the file durable fails with EIO
//   nosync     making the file durable fails with EINVAL, as on a file
//              system that cannot sync such a file (a folder, mostly)
//   kill@N     the run is killed once N bytes have been written, as by
//              SIGKILL or a power cut: nothing after that happens
//   killsync@N the run is killed just after its N-th sync
//   term@N     SIGTERM is sent to the run once N bytes have been written
//              (Linux only), as a user's kill or a shutdown would
//
// (On Windows the failure is ERROR_IO_DEVICE, the same failing disk.)
//   alloc      memory runs out when the file is first read
//   nonull     a closed standard stream cannot be opened on the null
//              device at the start: the device named in its place is
//              missing
//
// Writes, syncs and kills may be aimed at one file, with /data, /backup
// (the backup's copy while it is written), /journal (the journal, while it
// is written and when it is made spent) or /folder (a folder's sync):
// write@0/journal, sync/data.
// Bytes are then counted for that file alone.
//
// With RFRETUNE_TRACE=FILE every write and sync is also told, one line a
// call, in FILE, so that tests can see the order in which bytes are made
// durable:
//   write PATH OFFSET COUNT held|open   (whether the ending signals are held)
//   sync PATH
// where PATH is the file or folder the call went to.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "io/system_error.h"
#include "io/terminal.h"

#if defined(_WIN32)
#include <windows.h>

#include "io/wide_text.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace rfretune {
namespace {

// The path of the file or folder the handle is open on.
std::string PathOf(FileHandle file) {
#if defined(_WIN32)
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(file), path,
                                                 MAX_PATH * 2, FILE_NAME_NORMALIZED);
  return length == 0 || length >= MAX_PATH * 2 ? "?" : Utf8FromWide(std::wstring(path, length));
#else
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(file);
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length <= 0 ? "?" : std::string(path, static_cast<std::size_t>(length));
#endif
}

// Whether SIGINT, SIGTERM and SIGHUP are held off just now (on Windows,
// where the console's events are held by the program's own handler, not
// told).
const char* EndingSignalsState() {
#if defined(_WIN32)
  return "held";
#else
  sigset_t current;
  sigprocmask(SIG_BLOCK, nullptr, &current);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&current, signal_number) != 1) return "open";
  }
  return "held";
#endif
}

bool IsFolder(FileHandle file) {
#if defined(_WIN32)
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(reinterpret_cast<HANDLE>(file), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
  struct stat info;
  return fstat(static_cast<int>(file), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Which of the run's files the handle is open on.
std::string TargetOf(FileHandle file) {
  const std::string path = PathOf(file);
  // The new files' partial names are NAME.bak.RANDOM.partial and
  // NAME.journal.RANDOM.partial; the journal is also written under its own
  // name when its change is done, to make it spent.
  if (EndsWith(path, ".partial") && path.find(".bak.") != std::string::npos) return "backup";
  if (EndsWith(path, ".partial") && path.find(".journal.") != std::string::npos) return "journal";
  if (EndsWith(path, ".journal")) return "journal";
  if (IsFolder(file)) return "folder";
  return "data";
}

#if defined(_WIN32)
constexpr int kUnsupported = ERROR_INVALID_FUNCTION;
#else
constexpr int kUnsupported = EINVAL;
#endif

[[noreturn]] void KillSelf() {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 137);
#else
  signal(SIGKILL, SIG_DFL);
  raise(SIGKILL);
#endif
  std::_Exit(137);
}

class FaultyFileCalls : public FileCalls {
 public:
  FaultyFileCalls(std::string fault, const char* trace) {
    if (trace != nullptr) trace_ = std::fopen(trace, "a");
    const std::size_t slash = fault.find('/');
    if (slash != std::string::npos) {
      target_ = fault.substr(slash + 1);
      fault.resize(slash);
    }
    if (fault.rfind("read@", 0) == 0) read_from_ = std::stoll(fault.substr(5));
    if (fault.rfind("write@", 0) == 0) write_limit_ = std::stoll(fault.substr(6));
    if (fault.rfind("kill@", 0) == 0) {
      write_limit_ = std::stoll(fault.substr(5));
      kill_ = true;
    }
    if (fault.rfind("term@", 0) == 0) {
      write_limit_ = std::stoll(fault.substr(5));
      terminate_ = true;
    }
    if (fault.rfind("killsync@", 0) == 0) kill_after_sync_ = std::stoi(fault.substr(9));
    sync_fails_ = fault == "sync";
    sync_unsupported_ = fault == "nosync";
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

  ~FaultyFileCalls() override {
    if (trace_ != nullptr) std::fclose(trace_);
  }
  FaultyFileCalls(const FaultyFileCalls&) = delete;
  FaultyFileCalls& operator=(const FaultyFileCalls&) = delete;

  std::int64_t WriteAt(FileHandle file, const void* buffer, std::size_t count,
                       std::int64_t offset) override {
    Trace("write " + PathOf(file) + " " + std::to_string(offset) + " " + std::to_string(count) +
          " " + EndingSignalsState());
    if (write_limit_ < 0 || !Aimed(file)) return FileCalls::WriteAt(file, buffer, count, offset);
    if (terminate_ && written_ >= write_limit_) {
      return FileCalls::WriteAt(file, buffer, count, offset);
    }
    if (written_ >= write_limit_) {
      if (kill_) KillSelf();
      SetLastSystemError(IoFailureError());
      return -1;
    }
    count = std::min<std::size_t>(count, static_cast<std::size_t>(write_limit_ - written_));
    const std::int64_t put = FileCalls::WriteAt(file, buffer, count, offset);
    if (put > 0) written_ += put;
    if (kill_ && written_ >= write_limit_) KillSelf();
#if !defined(_WIN32)
    if (terminate_ && written_ >= write_limit_) raise(SIGTERM);
#endif
    return put;
  }

  int Sync(FileHandle file) override {
    Trace("sync " + PathOf(file));
    if ((sync_fails_ || sync_unsupported_) && Aimed(file)) {
      SetLastSystemError(sync_fails_ ? IoFailureError() : kUnsupported);
      return -1;
    }
    const int synced = FileCalls::Sync(file);
    if (++syncs_ == kill_after_sync_) KillSelf();
    return synced;
  }

 private:
  bool Aimed(FileHandle file) const { return target_.empty() || TargetOf(file) == target_; }

  void Trace(const std::string& line) {
    if (trace_ == nullptr) return;
    std::fputs((line + "\n").c_str(), trace_);
    std::fflush(trace_);
  }

  std::FILE* trace_ = nullptr;
  std::string target_;  // empty: every file
  int kill_after_sync_ = -1;
  int syncs_ = 0;
  bool kill_ = false;
  bool terminate_ = false;  // sent once, at the limit
  std::int64_t read_from_ = -1;
  std::int64_t write_limit_ = -1;
  std::int64_t written_ = 0;
  bool sync_fails_ = false;
  bool sync_unsupported_ = false;
  bool alloc_fails_ = false;
};

// The device a closed standard stream is opened on, or one that cannot be
// opened.
const char* NullDevice(const char* fault) {
  const bool missing = fault != nullptr && std::string(fault) == "nonull";
  return missing ? "no-such-folder/no-such-device" : kNullDevice;
}

}  // namespace
}  // namespace rfretune

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  using namespace rfretune;
  const char* fault = std::getenv("RFRETUNE_FAULT");
  if (!StartProgram(NullDevice(fault))) return 1;
  FaultyFileCalls calls(fault ? fault : "", std::getenv("RFRETUNE_TRACE"));
  std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return RunProgram(argc, pointers.data(), calls);
}
#else
int main(int argc, char** argv) {
  using namespace rfretune;
  const char* fault = std::getenv("RFRETUNE_FAULT");
  if (!StartProgram(NullDevice(fault))) return 1;
  FaultyFileCalls calls(fault ? fault : "", std::getenv("RFRETUNE_TRACE"));
  return RunProgram(argc, argv, calls);
}
#endif
