// Shared test fixtures: consoles driven from strings, temporary data files,
// and whole runs of a data file over a synthetic image and a script of answers.
#ifndef RFRETUNE_TESTS_SUPPORT_TEST_SUPPORT_H_
#define RFRETUNE_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/changing_run.h"
#include "io/console.h"

namespace rfretune::testing {

using Bytes = std::vector<std::uint8_t>;

// Lines of a string, split at "\n". A last line without "\n" is still a line.
class StringInput : public InputSource {
 public:
  explicit StringInput(std::string text) : text_(std::move(text)) {}
  bool ReadLine(std::string& line) override;
  int LinesRead() const { return lines_read_; }

 private:
  std::string text_;
  std::size_t position_ = 0;
  int lines_read_ = 0;
};

using StringOutput = TextOutput;

// A console over a script of typed lines with every printed byte captured.
struct ScriptedConsole {
  ScriptedConsole(std::string script, bool interactive, int width = 80);
  StringInput input;
  StringOutput output;
  Console console;
  const std::string& Output() const { return output.Text(); }
};

// The path of a name in the program's UTF-8, for the standard library.
std::filesystem::path FsPath(const std::string& name);
// The name of a path in UTF-8.
std::string Utf8Name(const std::filesystem::path& path);

// A file in a fresh temporary folder, removed with the folder at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Writes the bytes to Path()/name and returns the full name.
  std::string Write(const std::string& name, const Bytes& bytes) const;

 private:
  std::string path_;
};

// Makes a file (or a folder) readable but not writable for as long as it
// lives: by its permission bits, or for the superuser (who ignores them) by
// marking it immutable. Made() is false where neither works.
class UnwritableFile {
 public:
  explicit UnwritableFile(std::string path);
  ~UnwritableFile();
  UnwritableFile(const UnwritableFile&) = delete;
  UnwritableFile& operator=(const UnwritableFile&) = delete;
  bool Made() const { return made_; }

 private:
  bool Set(bool on) const;
  std::string path_;
  bool made_;
};

// The bytes of a regular file; empty for anything else or a missing file.
Bytes ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// The seed of a test that samples what it tries: RFRETUNE_TEST_SEED when
// set, so that a run's choice can be repeated, else a new one each run.
unsigned TestSeed();
// Writes the bytes as the whole of the file, made or cut to their length.
void WriteFileBytes(const std::string& path, const Bytes& bytes);
// The names in the folder that end in ".partial": what a run left of a new
// file it never finished.
std::vector<std::string> PartialFilesIn(const std::string& folder);

// The text with every `from` in it replaced by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to);

// Everything the run of a data file left behind.
struct TypeRun {
  ChangeOutcome result;
  std::string output;  // every byte the console printed
  Bytes bytes;         // the data file afterwards
  float change_count = 0;
  int lines_read = 0;  // answer lines the run consumed
  // Every line for standard error (notices, failures), each ending in "\n".
  std::string errors;
  // The data file as it stood each time the run waited for an answer, so
  // that a test can see when an edit reached the disk.
  std::vector<Bytes> file_at_each_answer;
};

// Runs the file of that name as it stands (missing, a folder,
// unwritable...) as the program runs it for its ending's type, without a
// backup, with the answers of `script`, and reports; `bytes` holds the file
// afterwards, empty when it cannot be read. A run that keeps printing once
// its answers have run out (a dialogue that never ends) fails the test
// instead of hanging it.
TypeRun RunTypeOn(const std::string& name, const std::string& script = "",
                  bool interactive = false);

// Writes `image` to a temporary file named "data" + `ending` (".910",
// ".DAT", ...), runs it with the answers of `script` (lines separated by
// "\n") in the given console mode, and reports.
TypeRun RunType(const Bytes& image, const std::string& ending, const std::string& script = "",
                bool interactive = false);

// Test-readable form of a console transcript: "\r\n" shown as "\n".
std::string Lines(const std::string& output);

// The transcript a dialogue should leave, written once for both console
// modes: each question is written as {prompt}. Interactively a question
// shows its prompt, "? " and a line end; otherwise nothing.
std::string Transcript(const std::string& text, bool interactive);

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_SUPPORT_TEST_SUPPORT_H_
