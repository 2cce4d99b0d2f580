/*
 * Implements the shared test fixtures: string-fed consoles, temporary folders and files, files
 * made unwritable, and whole runs of a data file. RunTypeOn drives RunDataFile through a console
 * whose input snapshots the data file before each answer and whose output gathers printed text
 * into the same TypeRun. The output throws once it passes a size limit, so an endless dialogue
 * fails the test instead of hanging it. Names are kept as UTF-8 strings and turned into paths by
 * FsPath, and names inside a TempDir are joined with "/".
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "app/changing_run.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rfretune::testing {

// Returns the text up to the next "\n", without it; a "\r" before it is kept. "a\nb" gives "a",
// then "b", then false. "a\n" gives only "a", and empty text gives no line.
bool StringInput::ReadLine(std::string& line) {
  line.clear();
  if (position_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', position_);
  if (end == std::string::npos) end = text_.size();
  line = text_.substr(position_, end - position_);
  // After the last line, the position lands at size or size+1, and the check above catches both.
  position_ = end + 1;
  ++lines_read_;
  return true;
}

// `console` is built from references to `input` and `output`, which are constructed first because
// they are declared before it.
ScriptedConsole::ScriptedConsole(std::string script, bool interactive, int width)
    : input(std::move(script)),
      console(input, output, ConsoleOptions{interactive, false, width, 0}) {}

std::filesystem::path FsPath(const std::string& name) {
#if defined(_WIN32)
  // The system's narrow names are in the ANSI code page, the program's in
  // UTF-8.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  // Elsewhere, the name's bytes pass through unchanged.
  return std::filesystem::path(name);
#endif
}

// u8string gives the name in UTF-8 on every system, copied byte for byte.
std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

#if defined(_WIN32)
TempDir::TempDir() {
  std::random_device random;
  // create_directory returns false for a name that already exists, so a clash just draws another
  // number. After 100 clashes the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("rfretune-test-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      // Forward slashes, as the tests join names with "/".
      const std::u8string name = candidate.generic_u8string();
      path_.assign(name.begin(), name.end());
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}
#else
TempDir::TempDir() {
  // mkdtemp replaces the six X's in place and creates the folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "rfretune-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}
#endif

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure instead of throwing from the destructor; a folder that
  // cannot be removed is left behind.
  std::filesystem::remove_all(FsPath(path_), ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
  std::string full = path_ + "/" + name;
  // trunc makes the file exactly these bytes even if it already existed. Write failures are not
  // reported, and the full name is returned regardless.
  std::ofstream out(FsPath(full), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return full;
}

// Set reads path_, which is already set because it is declared before made_.
UnwritableFile::UnwritableFile(std::string path) : path_(std::move(path)), made_(Set(true)) {}

UnwritableFile::~UnwritableFile() {
  // Undone only when Set(true) succeeded.
  if (made_) Set(false);
}

#if defined(_WIN32)
// The read-only attribute. Wine keeps it as the permission bits, which the
// superuser ignores: where a write still opens, the file is not unwritable.
bool UnwritableFile::Set(bool on) const {
  const std::wstring wide = FsPath(path_).wstring();
  // Windows lets files be made in a read-only folder.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A folder is refused, so Made() is false for it here and a test can tell.
  if (on && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  if (!SetFileAttributesW(wide.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL)) {
    return false;
  }
  if (!on) return true;
  // The attribute is proven by trying to open the file for writing; if the open fails, the file
  // really is unwritable.
  const HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer == INVALID_HANDLE_VALUE) return true;
  CloseHandle(writer);
  // A write opened despite the attribute, so the attribute is cleared again and false is returned,
  // leaving the destructor nothing to undo.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  return false;
}
#else
bool UnwritableFile::Set(bool on) const {
  if (geteuid() != 0) {
    // A folder stays searchable, so that the files in it can be used.
    struct stat info;
    const bool folder = stat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // 0444 and 0555 remove every write bit. Restoring sets 0644 or 0755, not the file's earlier
    // mode.
    return chmod(path_.c_str(), on ? (folder ? 0555 : 0444) : (folder ? 0755 : 0644)) == 0;
  }
  // For the superuser, the inode flags are read, changed only in the immutable bit, and written
  // back, so other flags survive. If the read fails, nothing is written.
  const int fd = open(path_.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}
#endif

Bytes ReadFileBytes(const std::string& path) {
  // A folder opens as a stream but throws on the first read.
  std::error_code error;
  // A missing path also gives false here, so it yields empty bytes without an exception.
  if (!std::filesystem::is_regular_file(FsPath(path), error)) return {};
  std::ifstream in(FsPath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again: Replace("aa", "a", "ab") gives "abab".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(FsPath(path), error);
}

unsigned TestSeed() {
  if (const char* given = std::getenv("RFRETUNE_TEST_SEED")) {
    // strtoul gives 0 for text that is not a number, and 0 is then used as the seed.
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  return std::random_device{}();
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  // The temporary stream is closed, and so flushed, at the end of this statement. Failures are
  // silent.
  std::ofstream(FsPath(path), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> PartialFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing or unreadable folder sets `error` and iterates nothing, giving an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder), error)) {
    const std::string name = Utf8Name(entry.path().filename());
    // Eight is the length of ".partial"; a name that is just ".partial" also counts.
    if (name.size() >= 8 && name.compare(name.size() - 8, 8, ".partial") == 0) {
      names.push_back(name);
    }
  }
  return names;
}

namespace {

// No finished dialogue of a family prints this much.
constexpr std::size_t kOutputLimit = 1 << 20;

// Captures the printed text.
class RunOutput : public OutputSink {
 public:
  explicit RunOutput(TypeRun& run) : run_(run) {}
  void Write(std::string_view text) override {
    run_.output += text;
    // The text is appended before the check, so run.output keeps the piece that passed 1,048,576
    // bytes. The exception unwinds out of RunDataFile to RunTypeOn.
    if (run_.output.size() > kOutputLimit) throw std::length_error("the dialogue does not end");
  }

 private:
  TypeRun& run_;
};

// The script's answers, with the data file as it stands each time one is
// awaited.
class RecordingInput : public InputSource {
 public:
  RecordingInput(const std::string& script, const std::string& name, TypeRun& run)
      : input_(script), name_(name), run_(run) {}
  bool ReadLine(std::string& line) override {
    // The snapshot is taken before reading, so it shows the file as the program left it while
    // waiting, even when the script has run out and ReadLine returns false.
    run_.file_at_each_answer.push_back(ReadFileBytes(name_));
    return input_.ReadLine(line);
  }
  int LinesRead() const { return input_.LinesRead(); }

 private:
  StringInput input_;
  const std::string& name_;
  TypeRun& run_;
};

}  // namespace

TypeRun RunTypeOn(const std::string& name, const std::string& script, bool interactive) {
  TypeRun run;
  RecordingInput input(script, name, run);
  RunOutput output(run);
  TextOutput errors;
  Console console(input, output, ConsoleOptions{interactive, false, 80, 0});
  try {
    // Only the output limit's length_error is turned into a test failure, leaving run.result at
    // its default. Other exceptions pass through.
    run.result = RunDataFile(name, /*backup=*/false, console, errors, SystemFileCalls());
  } catch (const std::length_error& error) {
    ADD_FAILURE() << error.what();
  }
  run.change_count = run.result.change_count;
  run.errors = Lines(errors.Text());
  // Read after the run, so a missing file or a folder gives empty bytes.
  run.bytes = ReadFileBytes(name);
  // Counts only the lines handed out; the final call that finds none adds nothing.
  run.lines_read = input.LinesRead();
  return run;
}

TypeRun RunType(const Bytes& image, const std::string& ending, const std::string& script,
                bool interactive) {
  // The folder is removed on return, after RunTypeOn has copied everything into the TypeRun.
  TempDir dir;
  return RunTypeOn(dir.Write("data" + ending, image), script, interactive);
}

std::string Lines(const std::string& output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Only a "\r" right before "\n" is dropped: "a\r\r\nb" becomes "a\r\nb".
    if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
    text += output[i];
  }
  return text;
}

std::string Transcript(const std::string& text, bool interactive) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      result += text[i];
      continue;
    }
    // Braces do not nest; the first "}" closes. Interactively, "{Name}" becomes "Name? \n". An
    // unclosed brace records a failure and returns the text before it.
    const std::size_t close = text.find('}', i);
    if (close == std::string::npos) {
      ADD_FAILURE() << "unclosed question in transcript: " << text.substr(i);
      return result;
    }
    if (interactive) result += text.substr(i + 1, close - i - 1) + "? \n";
    // The loop's increment then steps past the "}".
    i = close;
  }
  return result;
}

}  // namespace rfretune::testing
