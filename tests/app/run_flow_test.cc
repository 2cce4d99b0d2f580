/*
 * Tests how a file name's ending picks a format number and a table row, and how RunFlow takes or
 * asks for a name, refuses what it cannot use, reports file errors and prints help. Each RunFlow
 * test goes through RunWith, which feeds typed text to a scripted console and collects the status,
 * the console output and the error text. AfterBanner then drops the banner so that only the run's
 * own lines are compared. The last test gives RunFlow a disk slowed at its second MiB and an error
 * stream that says whether it is a terminal, to see when the backup shows its progress.
 */
#include "app/run_flow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/extension_table.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::FileExists;
using testing::Lines;
using testing::ScriptedConsole;
using testing::StringOutput;
using testing::TempDir;

// The banner's closing lines; the empty-name test checks that an interactive run prints them.
constexpr const char* kBannerTail =
    "\n"
    "     Supports the following   : TK-431     (KPG16D)  \n"
    "                                TK-941/940 (KPG25D) with Spotedit.\n"
    "                                TK-481/981 (KPG49D) with Spotedit.\n"
    "                                TK-481     (KPG35D) with Spotedit.\n"
    "                  (800mhz Only) TK-930/HD  (KPG5D)  \n"
    "\n"
    "                     WINdows Ver. 7 support                         09-07-2011\n"
    "\n"
    "\n";

struct FlowRun {
  int status;
  // Normalised by Lines, so expected text writes each line end as "\n" whatever the console sent.
  std::string output;  // line ends shown as "\n"
  std::string errors;
};

// Interactive runs print the name question and piped runs do not, as the empty-name test shows.
FlowRun RunWith(std::vector<std::string> arguments, const std::string& script, bool interactive) {
  ScriptedConsole s(script, interactive);
  StringOutput errors;
  const int status = RunFlow(arguments, s.console, errors);
  return {status, Lines(s.Output()), errors.Text()};
}

// What follows the banner's twelve lines.
std::string AfterBanner(const std::string& output) {
  std::size_t at = 0;
  // Each pass moves just past the next '\n', so twelve passes leave at on the first character of
  // line thirteen: after twelve banner lines, "Enter ...? \n" is what remains.
  for (int line = 0; line < 12 && at != std::string::npos; ++line) at = output.find('\n', at) + 1;
  return output.substr(at);
}

// ExtensionKey upper-cases the last three characters, or the whole name when it is shorter, and
// leaves the byte \xe9 as it is. So "radio.900 " gives "00 " and "r.9000" gives "000"; neither key
// is in any row, so both fall back to 6.
TEST(ExtensionTableTest, KeysAndFormatNumbers) {
  const struct {
    const char* name;
    const char* key;
    int format_number;
  } cases[] = {
      {"radio.900", "900", 1},
      {"RADIO900", "900", 1},
      {"r.910", "910", 2},
      {"r.b90", "B90", 3},
      {"r.F90", "F90", 4},
      {"x.dat", "DAT", 5},
      {"x.Dat", "DAT", 5},
      {"ab", "AB", 6},
      {"r.b80", "B80", 7},
      {"r.f80", "F80", 8},
      {"r.810", "810", 9},
      {"radio.900 ", "00 ", 6},
      {"", "", 6},
      {"r.txt", "TXT", 6},
      {"r.9000", "000", 6},
      {"r.\xe9"
       "at",
       "\xe9"
       "AT",
       6},
  };
  // Every check streams the name, so a failure names its own case.
  for (const auto& c : cases) {
    EXPECT_EQ(ExtensionKey(c.name), c.key) << c.name;
    EXPECT_EQ(FormatNumber(ExtensionKey(c.name)), c.format_number) << c.name;
  }
}

TEST(ExtensionTableTest, EveryFormatNumberButTheFallbackHasItsOwnRow) {
  std::set<const FileType*> rows;
  // Eight numbers have rows and the fallback has none; counting distinct pointers proves that no
  // two numbers share a row.
  for (int number = 1; number <= 9; ++number) {
    const FileType* type = FileTypeFor(number);
    EXPECT_EQ(type == nullptr, number == kNotFoundFormatNumber) << number;
    if (type != nullptr) rows.insert(type);
  }
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(FileTypeFor(0), nullptr);
}

// A run takes a name's row only when the row has the part the run needs;
// otherwise the name gets its refusal: "not found" for an ending in no row,
// the row's own lines for a withdrawn type.
TEST(ExtensionTableTest, TakesARowOnlyWithThePartTheRunNeeds) {
  // r.b90 has a row with none of the parts, which makes it a withdrawn type. r.txt has no row at
  // all.
  const struct {
    const char* name;
    bool batch;
    bool lister;
    bool store;
    bool editor;
  } cases[] = {
      {"r.910", true, true, true, true},     {"r.810", true, true, true, false},
      {"r.900", true, true, false, false},   {"r.b90", false, false, false, false},
      {"r.txt", false, false, false, false},
  };
  for (const auto& c : cases) {
    const FileType* row = FileTypeOfName(c.name);
    // Without this check a missing row would make every expected(true) equal to nullptr and pass
    // unnoticed.
    if (c.batch) {
      ASSERT_NE(row, nullptr) << c.name;
    }
    const auto expected = [&](bool has) { return has ? row : nullptr; };
    EXPECT_EQ(FileTypeOfNameWith(c.name, &FileType::batch), expected(c.batch)) << c.name;
    EXPECT_EQ(FileTypeOfNameWith(c.name, &FileType::lister), expected(c.lister)) << c.name;
    EXPECT_EQ(FileTypeOfNameWith(c.name, &FileType::store), expected(c.store)) << c.name;
    EXPECT_EQ(FileTypeOfNameWith(c.name, &FileType::editor), expected(c.editor)) << c.name;
  }
  // The not-found line shows the name upper-cased.
  EXPECT_EQ(RefusalLines("r.txt"), std::vector<std::string>{"File R.TXT not found"});
  const FileType* withdrawn = FileTypeOfName("r.b90");
  ASSERT_NE(withdrawn, nullptr);
  // If the refusal were empty, the comparison below would pass on two empty lists.
  ASSERT_FALSE(withdrawn->refusal.empty());
  EXPECT_EQ(RefusalLines("r.b90"),
            std::vector<std::string>(withdrawn->refusal.begin(), withdrawn->refusal.end()));
}

TEST(RunFlowTest, EmptyNameEndsTheRunAfterTheQuestion) {
  // Spaces alone count as an empty name; the question is printed, then the run ends with 0.
  const FlowRun interactive = RunWith({}, "   \n", true);
  EXPECT_EQ(interactive.status, 0);
  EXPECT_EQ(AfterBanner(interactive.output),
            "Enter the full file name saved by the KW radio prg [name.ext]? \n");
  EXPECT_NE(interactive.output.find(kBannerTail), std::string::npos);
  // With no input to read, a piped run prints nothing after the banner, not even the question.
  const FlowRun piped = RunWith({}, "", false);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(AfterBanner(piped.output), "");
}

TEST(RunFlowTest, UnknownEndingGetsTheNotFoundLineAndStatusOne) {
  const struct {
    std::vector<std::string> arguments;
    const char* typed;
    const char* line;
  } cases[] = {
      {{"my", "radio.txt"}, "", "File MY RADIO.TXT not found\n"},
      {{"c:\\kpg\\radio.txt"}, "", "File C:\\KPG\\RADIO.TXT not found\n"},
      {{}, "radio.900 ", "File RADIO.900  not found\n"},
      {{}, "a,b.900", "File A not found\n"},
      {{}, "\"my radio.txt\"", "File MY RADIO.TXT not found\n"},
  };
  // Each case runs both piped and interactive. Only the end of the tail is compared, because
  // interactive runs print the question first. Words are joined with a space, quotes are dropped,
  // the name stops at a comma, and a trailing space stays.
  for (const auto& c : cases) {
    for (bool interactive : {false, true}) {
      const FlowRun run = RunWith(c.arguments, c.typed, interactive);
      EXPECT_EQ(run.status, 1) << c.line;
      const std::string tail = AfterBanner(run.output);
      EXPECT_EQ(tail.substr(tail.size() - std::string(c.line).size()), c.line);
      EXPECT_EQ(run.errors, "");
    }
  }
}

TEST(RunFlowTest, NameFromTheCommandLineIsNotAskedFor) {
  const FlowRun run = RunWith({"x.txt"}, "", true);
  EXPECT_EQ(AfterBanner(run.output), "File X.TXT not found\n");
}

TEST(RunFlowTest, FileErrorsGoToStandardErrorWithTheNameAsGiven) {
  TempDir dir;
  // Known endings get as far as opening the file. The error then goes to the error stream with
  // "\r\n", and the name keeps the case it was given in, unlike the upper-cased not-found line.
  for (const char* ending : {".900", ".910", ".810", ".DAT", ".b80", ".F80"}) {
    const std::string name = dir.Path() + "/Missing" + ending;
    const FlowRun run = RunWith({name}, "", false);
    EXPECT_EQ(run.status, 1) << ending;
    EXPECT_EQ(run.errors, "File " + name + " not found\r\n") << ending;
    EXPECT_EQ(run.output.find("Complete"), std::string::npos) << ending;
    EXPECT_FALSE(FileExists(name)) << ending;
  }
  // A name that is only an ending is still tried as a file, and it is not found.
  const FlowRun folder = RunWith({dir.Path() + "/.900"}, "", false);
  EXPECT_EQ(folder.errors, "File " + dir.Path() + "/.900 not found\r\n");
  std::filesystem::create_directory(testing::FsPath(dir.Path() + "/sub.900"));
  const FlowRun is_folder = RunWith({dir.Path() + "/sub.900"}, "", false);
  EXPECT_EQ(is_folder.status, 1);
  EXPECT_EQ(is_folder.errors, "Cannot open file " + dir.Path() + "/sub.900: Is a directory\r\n");
}

TEST(RunFlowTest, HelpAndVersionTouchNothing) {
  for (const char* flag : {"--help", "-h"}) {
    const FlowRun run = RunWith({flag}, "", false);
    EXPECT_EQ(run.status, 0);
    // The usage lists every ending that has a row, and help prints no banner.
    EXPECT_NE(run.output.find("Usage: rfretune [OPTION...] [--] [FILE]"), std::string::npos);
    EXPECT_NE(run.output.find("900, 910, B90, F90, DAT, B80, F80, 810"), std::string::npos);
    EXPECT_EQ(run.output.find("Supports the following"), std::string::npos);
  }
  const FlowRun version = RunWith({"--version"}, "", false);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("rfretune ", 0), 0u);
  // After the name an option is a mistake, not a word of the name.
  const FlowRun late = RunWith({"x", "--help"}, "", false);
  // Status 2 marks a mistake in the command line, and no usage text is printed.
  EXPECT_EQ(late.status, 2);
  EXPECT_EQ(late.output.find("Usage"), std::string::npos);
}

// Errors kept as text, shown (or not) on a terminal.
class TerminalErrors : public StringOutput {
 public:
  explicit TerminalErrors(bool terminal) : terminal_(terminal) {}
  // Lets each pass choose whether the run believes its errors go to a terminal.
  bool IsTerminal() const override { return terminal_; }

 private:
  bool terminal_;
};

// A disk slow enough that the backup's copy takes more than a second: the
// read of its second MiB waits. (The run reads the file itself only in its
// first MiB.)
class SlowDisk : public FileCalls {
 public:
  std::int64_t ReadAt(FileHandle file, void* buffer, std::size_t count,
                      std::int64_t offset) override {
    // Only the read at exactly 1 MiB waits, for 1100 ms, just longer than the second after which
    // progress is redrawn.
    if (offset == 1024 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    return FileCalls::ReadAt(file, buffer, count, offset);
  }
};

TEST(RunFlowTest, ASlowBackupShowsItsProgressOnlyOnATerminal) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "not a terminal");
    TempDir dir;
    testing::Bytes bytes = testing::DemoBytes("radio.910");
    // Padding the file to 3 MiB makes the backup copy read past 1 MiB, so it meets the slowed
    // read.
    bytes.resize(3 * 1024 * 1024, 0x5A);
    const std::string name = dir.Write("radio.910", bytes);
    ScriptedConsole s("", false);
    TerminalErrors errors(terminal);
    SlowDisk slow;
    // The four-argument RunFlow reads the file through the given FileCalls.
    ASSERT_EQ(RunFlow({name}, s.console, errors, slow), 0);
    const std::string saved = "Original saved as " + name + ".bak\r\n";
    // Without a terminal, no progress is drawn; only the saved line appears.
    if (!terminal) {
      EXPECT_EQ(errors.Text(), saved);
      continue;
    }
    // Redrawn in place once a second has passed, and ended with the copy
    // before the next message.
    const std::string line = "\rSaving a backup of " + name + ": ";
    EXPECT_EQ(errors.Text().rfind(line, 0), 0u) << errors.Text();
    const std::string end = line + "100%\r\n" + saved;
    ASSERT_GE(errors.Text().size(), end.size());
    EXPECT_EQ(errors.Text().substr(errors.Text().size() - end.size()), end) << errors.Text();
    // 66% is two thirds of the 3 MiB rounded down, the progress shown once the slowed read has
    // finished.
    EXPECT_NE(errors.Text().find(line + "66%"), std::string::npos) << errors.Text();
  }
}

}  // namespace
}  // namespace rfretune
