#include "tests/app/output_record.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/extension_table.h"
#include "app/fixture_registry.h"
#include "app/run_flow.h"
#include "formats/core/demo_file.h"
#include "fuzz/fuzz_harness.h"
#include "io/console.h"
#include "tests/app/corpus_entry.h"

namespace rfretune::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The editor sessions of each type with an editor, one script serving both
// demo files of a family: a system that does not exist, one without
// groups or a trunked one, a group that is not there, a frequency taken in
// the band, one out of the band and one between two 12.5 kHz steps (both
// refused), a frequency at the band's edge, and the way back to the end.
//
// The TK-941 demo file: system 1 holds groups 1 to 9, system 2 is an
// empty slot, system 3 is trunked, system 4 holds groups 10, 20 and 30.
constexpr std::string_view kTk941EditorScript =
    "E\n"
    "2\n"          // Not a valid system
    "3\n"          // Trunked
    "1\n77\n"      // Group Not found
    "1\n2\n"       // system 1 group 2
    "905.5\n"      // taken
    "930\n"        // out of range
    "905.00625\n"  // not a 12.5 kHz step
    "0\n"          // back to the system question
    "4\n10\n"      // system 4 group 10
    "927.9875\n"   // taken: the top step of the band
    "0\n"
    "0\n";

// The .DAT demo files: system 1 holds groups 1 to 4, system 2 has no
// groups, system 3 is absent, system 4 is trunked, system 5 holds group 7
// twice and group 8.
constexpr std::string_view kDatEditorScript =
    "E\n"
    "2\n"          // Group Not found
    "3\n"          // Not a valid system
    "4\n"          // Trunked
    "1\n2\n"       // system 1 group 2
    "R\n905.5\n"   // receive taken
    "T\n930\n"     // transmit out of range
    "903.00625\n"  // not a 12.5 kHz step
    "902\n"        // taken: the band's lowest step
    "Q\n"          // back to the system question
    "5\n7\n"       // the second record of group 7
    "R\n0\n"       // back to the frequency screen
    "X\n"          // no such choice: the screen again
    "Q\n"
    "0\n";

std::vector<std::string> EditorScriptsFor(const std::string& file_name) {
  const std::string key = ExtensionKey(file_name);
  if (key == "910") return {std::string(kTk941EditorScript)};
  if (key == "DAT") return {std::string(kDatEditorScript)};
  return {};
}

// A run that prints this much has lost its way; the run is stopped
// rather than left to fill the memory.
constexpr std::size_t kOutputLimit = 8 * 1024 * 1024;

struct OutputWithoutBound : std::runtime_error {
  OutputWithoutBound() : std::runtime_error("output without bound") {}
};

class BoundedOutput : public TextOutput {
 public:
  void Write(std::string_view text) override {
    if (Text().size() + text.size() > kOutputLimit) throw OutputWithoutBound();
    TextOutput::Write(text);
  }
};

// Lines of a script, as piped answers or typed ones.
class ScriptInput : public InputSource {
 public:
  explicit ScriptInput(std::string_view script) : script_(script) {}
  bool ReadLine(std::string& line) override {
    line.clear();
    if (position_ >= script_.size()) return false;
    std::size_t end = script_.find('\n', position_);
    if (end == std::string_view::npos) end = script_.size();
    line = std::string(script_.substr(position_, end - position_));
    position_ = end + 1;
    return true;
  }

 private:
  std::string_view script_;
  std::size_t position_ = 0;
};

// Every run happens in one folder of the process's own, emptied before
// each run and entered for its length, so that the program is given a
// bare name and nothing it prints depends on where the folder is. The
// folder is in memory-backed storage where there is one: the syncs of the
// backup and the journal then cost nothing.
class WorkFolder {
 public:
  WorkFolder() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
    std::string pattern =
        (base != nullptr ? fs::path(base) : fs::temp_directory_path()) / "rfretune-outputs-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  void Empty() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      fs::remove_all(entry.path());
    }
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

WorkFolder& TheWorkFolder() {
  static WorkFolder folder;
  return folder;
}

// Enters a folder for as long as it lives.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

Bytes ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The text with every byte that would not show, or would not survive an
// editor, written as an escape; a backslash is doubled, so an escape never
// stands for itself. A blank at the end is escaped too, so that no record
// line ends in whitespace.
std::string Escaped(std::string_view text) {
  std::string shown;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    switch (c) {
      case '\\':
        shown += "\\\\";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case 0x1B:
        shown += "\\e";
        break;
      default:
        if (c < 0x20 || c >= 0x7F || (c == ' ' && k + 1 == text.size())) {
          shown += "\\x" + Hex(c, 2);
        } else {
          shown += static_cast<char>(c);
        }
    }
  }
  return shown;
}

}  // namespace

void AppendStream(std::string& record, std::string_view label, std::string_view text) {
  record += label;
  record += text.empty() ? ": nothing\n" : ":\n";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) {
      record += "~ " + Escaped(text.substr(at)) + "\n";
      break;
    }
    const std::string line = Escaped(text.substr(at, end - at));
    record += line.empty() ? "|\n" : "| " + line + "\n";
    at = end + 2;
  }
}

namespace {

// The file after the run against the file before it: its changed bytes,
// one a line, or its whole new content when its length changed.
void AppendFile(std::string& record, const std::string& name, const Bytes& before,
                const Bytes& after, bool exists) {
  record += "file " + name + ": ";
  if (!exists) {
    record += "gone\n";
    return;
  }
  if (after.size() != before.size()) {
    record += std::to_string(after.size()) + " bytes, was " + std::to_string(before.size()) +
              "; its bytes now:\n";
    for (std::size_t at = 0; at < after.size(); at += 16) {
      record += "  " + Hex(static_cast<unsigned>(at), 6) + ":";
      for (std::size_t k = at; k < after.size() && k < at + 16; ++k) {
        record += " " + Hex(after[k], 2);
      }
      record += "\n";
    }
    return;
  }
  std::string changes;
  int count = 0;
  for (std::size_t at = 0; at < after.size(); ++at) {
    if (after[at] == before[at]) continue;
    ++count;
    changes += "  offset " + std::to_string(at) + ": " + Hex(before[at], 2) + " -> " +
               Hex(after[at], 2) + "\n";
  }
  if (count == 0) {
    record += "unchanged\n";
    return;
  }
  record += std::to_string(count) + (count == 1 ? " byte changed\n" : " bytes changed\n");
  record += changes;
}

// Every other file the run left in the folder, and whether it holds the
// data file's bytes from before the run (as a backup must).
void AppendFilesBeside(std::string& record, const fs::path& folder, const std::string& name,
                       const Bytes& before) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string entry_name = entry.path().filename().string();
    if (entry_name != name) names.push_back(entry_name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    record += "beside it: nothing\n";
    return;
  }
  record += "beside it:\n";
  for (const std::string& entry_name : names) {
    const fs::path path = folder / entry_name;
    std::string what;
    if (!fs::is_regular_file(path)) {
      what = "not a regular file";
    } else if (ReadWhole(path) == before) {
      what = "the file as it was before the run";
    } else {
      what = std::to_string(fs::file_size(path)) + " bytes, not the file as it was";
    }
    record += "  " + Escaped(entry_name) + ": " + what + "\n";
  }
}

std::string Quoted(std::string_view script) { return "\"" + Escaped(script) + "\""; }

// One run of the program on a fresh copy of the input's image, recorded
// under a heading that says how it was run.
void AppendRun(std::string& record, const RecordedInput& input,
               const std::vector<std::string>& options, std::string_view script,
               const ConsoleOptions& console_options) {
  std::vector<std::string> arguments = options;
  arguments.push_back(input.file_name);
  std::string command = "rfretune";
  for (const std::string& argument : arguments) command += " " + argument;
  record += "\n== " + command + "; answers " + (script.empty() ? "none" : Quoted(script)) + ", " +
            (!console_options.interactive         ? "piped"
             : console_options.output_is_terminal ? "on a terminal"
                                                  : "typed at a terminal, output elsewhere") +
            "\n";

  const WorkFolder& folder = TheWorkFolder();
  folder.Empty();
  WriteWhole(folder.Path() / input.file_name, input.image);
  ScriptInput answers(script);
  BoundedOutput output;
  BoundedOutput errors;
  int status = -1;
  bool bounded = false;
  {
    const InFolder inside(folder.Path());
    Console console(answers, output, console_options);
    try {
      status = RunFlow(arguments, console, errors);
    } catch (const OutputWithoutBound&) {
      bounded = true;
    }
  }
  if (bounded) {
    record += "stopped: the output passed " + std::to_string(kOutputLimit) + " bytes\n";
  } else {
    record += "exit status: " + std::to_string(status) + "\n";
  }
  AppendStream(record, "standard output", output.Text());
  AppendStream(record, "standard error", errors.Text());
  const fs::path file = folder.Path() / input.file_name;
  AppendFile(record, input.file_name, input.image, ReadWhole(file), fs::exists(file));
  AppendFilesBeside(record, folder.Path(), input.file_name, input.image);
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool IsOutputLine(const std::string& line) {
  return line.rfind("| ", 0) == 0 || line == "|" || line.rfind("~ ", 0) == 0 ||
         line.rfind("  ", 0) == 0;
}

}  // namespace

std::vector<RecordedInput> RecordedInputs(const std::string& corpus_folder) {
  std::vector<RecordedInput> inputs;
  // The demo maker's files, in its order.
  {
    for (const DemoFile& demo : AllDemoFiles()) {
      inputs.push_back({.id = "demo/" + demo.name,
                        .description = "demo file " + demo.name + ", " +
                                       std::to_string(demo.bytes.size()) + " bytes",
                        .file_name = demo.name,
                        .image = demo.bytes,
                        .script = "",
                        .interactive = false,
                        .editor_scripts = EditorScriptsFor(demo.name)});
    }
  }
  for (const FixtureFamily& family : FixtureFamilies()) {
    for (const fs::path& path : FilesIn(fs::path(corpus_folder) / family.name)) {
      const Bytes entry = ReadWhole(path);
      const fuzz::FuzzInput decoded = fuzz::DecodeFuzzInput(entry.data(), entry.size());
      const std::string entry_name = family.name + "/" + path.filename().string();
      const std::string file_name = "data" + CorpusEnding(family, entry, decoded);
      inputs.push_back({.id = "corpus/" + entry_name,
                        .description = "fuzz corpus entry " + entry_name + ": an image of " +
                                       std::to_string(decoded.image.size()) + " bytes run as " +
                                       file_name,
                        .file_name = file_name,
                        .image = decoded.image,
                        .script = decoded.script,
                        .interactive = decoded.interactive,
                        .editor_scripts = {}});
    }
  }
  return inputs;
}

std::string RecordOutputs(const RecordedInput& input) {
  std::string record = input.description + "\n";
  // The console of the fuzz harness: answers piped, or typed at a terminal
  // while the output goes elsewhere.
  const ConsoleOptions console{input.interactive, false, 80, 0};
  AppendRun(record, input, {}, input.script, console);
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--list"}, {"--list", "--csv"}, {"--dry-run"}, {"--dry-run", "--csv"}}) {
    AppendRun(record, input, options, "", console);
  }
  // An editor session from an answer file, and on a terminal, where the
  // screen is cleared and the backup's line said again at the end.
  for (const std::string& script : input.editor_scripts) {
    for (const ConsoleOptions& editor_console :
         {ConsoleOptions{false, false, 80, 0}, ConsoleOptions{true, true, 80, 0}}) {
      AppendRun(record, input, {}, script, editor_console);
    }
  }
  return record;
}

std::string RecordPath(const std::string& folder, const RecordedInput& input) {
  return folder + "/" + input.id + ".txt";
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  const std::vector<std::string> want = Lines(expected);
  const std::vector<std::string> got = Lines(actual);
  std::size_t line = 0;
  while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
  // The run and the output the line belongs to, from the lines above it.
  std::string run = "the record's heading";
  std::string part;
  for (std::size_t k = 0; k < line && k < want.size(); ++k) {
    if (want[k].rfind("== ", 0) == 0) {
      run = want[k].substr(3);
      part.clear();
    } else if (!IsOutputLine(want[k]) && !want[k].empty()) {
      part = want[k];
    }
  }
  // A line that is itself a heading is named by its own text below.
  if (line < want.size() && !IsOutputLine(want[line])) part.clear();
  const auto shown = [](const std::vector<std::string>& lines, std::size_t at) {
    if (at < lines.size()) return "\"" + lines[at] + "\"";
    return std::string("the end of the record");
  };
  std::string where = "run `" + run + "`";
  if (!part.empty()) where += ", under `" + part + "`";
  if (line == want.size() && line == got.size()) where += ", at the end (a line end differs)";
  return where + ", line " + std::to_string(line + 1) + " of the record:\n  expected " +
         shown(want, line) + "\n  actual   " + shown(got, line);
}

}  // namespace rfretune::testing
