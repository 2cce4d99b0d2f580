// The command line: which options are taken, which mistakes are refused
// with status 2 before anything is opened, and how the name is formed.
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::Finished;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;

// The command line as a trace shows it: [--list][radio.910].
std::string Bracketed(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) line += "[" + argument + "]";
  return line;
}

// Parses the command line and checks that it is refused with `problem`,
// or taken where `problem` is empty; the options when it is taken.
std::optional<Options> ParsedAs(const std::vector<std::string>& arguments,
                                const std::string& problem) {
  const std::variant<Options, UsageError> parsed = ParseOptions(arguments);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    EXPECT_EQ(error->problem, problem);
    return std::nullopt;
  }
  EXPECT_EQ(problem, "") << "taken";
  if (!problem.empty()) return std::nullopt;
  return std::get<Options>(parsed);
}

struct OptionCase {
  std::vector<std::string> arguments;
  // For a command line that is taken: the options and the name it gives.
  bool list = false, dry_run = false, csv = false, backup = true, help = false;
  std::string name;
  // For a mistake: the problem reported.
  std::string problem;
};

TEST(OptionsTest, CommandLinesAndWhatTheyMean) {
  const OptionCase cases[] = {
      {{}, false, false, false, true, false, "", ""},
      {{"my", "radio.900"}, false, false, false, true, false, "my radio.900", ""},
      {{"--list", "radio.910"}, true, false, false, true, false, "radio.910", ""},
      {{"-n", "--csv", "radio.DAT"}, false, true, true, true, false, "radio.DAT", ""},
      {{"--dry-run", "a", "b.810"}, false, true, false, true, false, "a b.810", ""},
      {{"--no-backup", "radio.910"}, false, false, false, false, false, "radio.910", ""},
      // No name: the name question is asked as without options.
      {{"--no-backup"}, false, false, false, false, false, "", ""},
      {{"--", "-x.900"}, false, false, false, true, false, "-x.900", ""},
      {{"--list", "--", "--csv.910"}, true, false, false, true, false, "--csv.910", ""},
      // After --, words spelled like options belong to the name.
      {{"--", "a", "--list"}, false, false, false, true, false, "a --list", ""},
      // A dash inside the name after its first word is a word of it.
      {{"my", "-radio.900"}, false, false, false, true, false, "my -radio.900", ""},
      {{"-h", "whatever"}, false, false, false, true, true, "whatever", ""},
#if defined(_WIN32)
      // Windows programs give their usage for /? alone.
      {{"/?"}, false, false, false, true, true, "", ""},
      // A name with wildcards stands for several files: each is listed or
      // previewed on its own.
      {{"--list", "rad*.910"},
       {},
       {},
       {},
       {},
       {},
       "",
       "--list takes one file, not a name with * or ?"},
      {{"-n", "C:\\kpg\\radio.9?0"},
       {},
       {},
       {},
       {},
       {},
       "",
       "--dry-run takes one file, not a name with * or ?"},
      {{"--list", "\\\\?\\C:\\radio.910"},
       true,
       false,
       false,
       true,
       false,
       "\\\\?\\C:\\radio.910",
       ""},
#else
      // Elsewhere /? names a file, and * and ? are characters of names.
      {{"/?"}, false, false, false, true, false, "/?", ""},
      {{"--list", "rad*.910"}, true, false, false, true, false, "rad*.910", ""},
#endif
      {{"/?", "x"}, false, false, false, true, false, "/? x", ""},
      {{"--bogus", "radio.910"}, {}, {}, {}, {}, {}, "", "unknown option '--bogus'"},
      {{"-"}, {}, {}, {}, {}, {}, "", "unknown option '-'"},
      {{"--csv", "radio.910"}, {}, {}, {}, {}, {}, "", "--csv goes with --list or --dry-run"},
      {{"--list", "-n", "radio.910"},
       {},
       {},
       {},
       {},
       {},
       "",
       "--list and --dry-run cannot be used together"},
      {{"--list"}, {}, {}, {}, {}, {}, "", "--list needs a file name"},
      {{"-n", "--csv"}, {}, {}, {}, {}, {}, "", "--dry-run needs a file name"},
      {{"radio.910", "--list"},
       {},
       {},
       {},
       {},
       {},
       "",
       "option '--list' must come before the file name (use -- before a name that holds it)"},
      {{"my", "radio.910", "--no-backup"},
       {},
       {},
       {},
       {},
       {},
       "",
       "option '--no-backup' must come before the file name (use -- before a name that holds "
       "it)"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(Bracketed(c.arguments));
    const std::optional<Options> options = ParsedAs(c.arguments, c.problem);
    if (!options) continue;
    EXPECT_EQ(options->list, c.list);
    EXPECT_EQ(options->dry_run, c.dry_run);
    EXPECT_EQ(options->csv, c.csv);
    EXPECT_EQ(options->backup, c.backup);
    EXPECT_EQ(options->help, c.help);
    EXPECT_EQ(options->data_file_name, c.name);
  }
}

// Options that exclude or need each other. Where a command line breaks
// several rules at once, the one told is always the same, so that the
// message does not depend on the order the options were typed in.
TEST(OptionsTest, ConflictsAndWhichIsToldFirst) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;              // "" for a command line that is taken
    std::optional<std::string> plan;  // the plan a taken line names
  } cases[] = {
      {{"--apply", "p.csv", "r.910"}, "", "p.csv"},
      // A preview of what a plan would change, as CSV.
      {{"--apply", "p.csv", "-n", "--csv", "r.910"}, "", "p.csv"},
      {{"--apply", "-", "--no-backup", "r.910"}, "", "-"},
      {{"--apply", "p.csv", "--", "--list"}, "", "p.csv"},
      {{"--apply"}, "--apply needs a plan and a file name", {}},
      {{"--apply", "p.csv"}, "--apply needs a file name", {}},
      {{"--apply", "p.csv", "-n"}, "--apply needs a file name", {}},
      {{"--apply", "p.csv", "--list", "r.910"}, "--list and --apply cannot be used together", {}},
      {{"--list", "--apply", "p.csv"}, "--list and --apply cannot be used together", {}},
      {{"--list", "-n", "--csv", "--apply", "p.csv"},
       "--list and --apply cannot be used together",
       {}},
      {{"--apply", "p.csv", "--csv", "r.910"}, "--csv goes with --list or --dry-run", {}},
      {{"--apply", "p.csv", "--csv"}, "--csv goes with --list or --dry-run", {}},
      {{"--csv"}, "--csv goes with --list or --dry-run", {}},
      {{"--list", "-n"}, "--list and --dry-run cannot be used together", {}},
      {{"--list", "--dry-run", "--csv", "r.910"}, "--list and --dry-run cannot be used together", {}},
      {{"--csv", "--list"}, "--list needs a file name", {}},
      {{"--csv", "-n"}, "--dry-run needs a file name", {}},
      // Help and the version are given whatever else the line holds.
      {{"--help", "--list", "--apply", "p.csv"}, "", "p.csv"},
      {{"--version", "--csv"}, "", {}},
      {{"-h", "--list", "-n"}, "", {}},
#if defined(_WIN32)
      {{"--apply", "p.csv", "r*.910"}, "--apply takes one file, not a name with * or ?", {}},
      {{"--apply", "p.csv", "-n", "r?.910"}, "--apply takes one file, not a name with * or ?", {}},
      {{"--list", "-n", "r*.910"}, "--list and --dry-run cannot be used together", {}},
      {{"--csv", "r*.910"}, "--csv goes with --list or --dry-run", {}},
#else
      {{"--apply", "p.csv", "r*.910"}, "", "p.csv"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Bracketed(c.arguments));
    const std::optional<Options> options = ParsedAs(c.arguments, c.problem);
    if (!options) continue;
    EXPECT_EQ(options->plan, c.plan);
  }
}

TEST(OptionsTest, UsageErrorsEndWithStatusTwoAndTouchNothing) {
  TempDir dir;
  const Bytes demo = ReadFileBytes(RFRETUNE_DEMO_DIR "/radio.910");
  const std::string name = dir.Write("radio.910", demo);
  const std::vector<std::vector<std::string>> lines = {
      {"--csv", name}, {name, "--dry-run"}, {"--list", "--dry-run", name}, {"--frobnicate", name}};
  for (const auto& arguments : lines) {
    const Finished run = RunPiped(arguments, "E\n1\n1\n920.1\n0\n");
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_EQ(run.output, "") << arguments[0];
    // One line, naming the problem and where to read more.
    EXPECT_EQ(run.errors.rfind("rfretune: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("(see rfretune --help)\r\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    EXPECT_EQ(ReadFileBytes(name), demo);
    EXPECT_FALSE(testing::FileExists(name + ".bak"));
  }
}

TEST(OptionsTest, HelpDescribesEveryOptionAndTheExitStatuses) {
  const Finished run = RunPiped({"--help"}, "");
  EXPECT_EQ(run.status, 0);
  for (const char* text :
       {"--list", "--dry-run", "-n,", "--csv", "--no-backup", "--help", "--version", "  --  ",
        "FILE.bak", "Exit status", "  0  ", "  1  ", "  2  "}) {
    EXPECT_NE(run.output.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace rfretune
