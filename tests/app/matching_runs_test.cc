// The runs over the files a name with wildcards matches, with the files
// found by a stand-in, so that the order of the runs, the answers each
// takes, the status and the refusals are tested on both systems. The
// Windows program's own search is tested in windows_command_line_test.cc.
#include "app/matching_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Lines;
using testing::ScriptedConsole;
using testing::StringOutput;

struct Outcome {
  int status;
  std::string output;
  std::string errors;
  std::vector<std::string> patterns_looked_for;
  // Each run: the name and the answer it read.
  std::vector<std::string> runs;
};

// Each run reads one answer and ends with the status the table gives its
// name (0 when not given).
Outcome RunOver(const std::string& pattern, const MatchingFiles& found,
                const std::vector<std::pair<std::string, int>>& statuses,
                const std::string& answers) {
  ScriptedConsole s(answers, /*interactive=*/false);
  StringOutput errors;
  Outcome outcome;
  outcome.status = RunEachMatchingFile(
      pattern, s.console, errors,
      [&](const std::string& looked_for) {
        outcome.patterns_looked_for.push_back(looked_for);
        return found;
      },
      [&](const std::string& name) {
        outcome.runs.push_back(name + " <- " + s.console.AskText("Answer"));
        for (const auto& [failing, status] : statuses) {
          if (failing == name) return status;
        }
        return 0;
      });
  outcome.output = Lines(s.Output());
  outcome.errors = errors.Text();
  return outcome;
}

TEST(MatchingRunsTest, EachFileRunsInTurnWithTheNextAnswersAndTheHighestStatus) {
  const MatchingFiles found{{"C:\\kpg\\a.910", "C:\\kpg\\b.910", "C:\\kpg\\c.910"}, 0};
  const Outcome outcome = RunOver("C:\\kpg\\*.910", found, {{"C:\\kpg\\b.910", 1}}, "E\nB,x\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.patterns_looked_for, std::vector<std::string>{"C:\\kpg\\*.910"});
  // The file that failed does not stop the one after it.
  EXPECT_EQ(outcome.runs, (std::vector<std::string>{"C:\\kpg\\a.910 <- E", "C:\\kpg\\b.910 <- B",
                                                    "C:\\kpg\\c.910 <- x"}));
  EXPECT_EQ(outcome.output,
            "File 1 of 3: C:\\kpg\\a.910\n\nFile 2 of 3: C:\\kpg\\b.910\n\n"
            "File 3 of 3: C:\\kpg\\c.910\n");
  EXPECT_EQ(outcome.errors, "");
}

TEST(MatchingRunsTest, StatusIsTheHighestWhereverTheFailureIs) {
  const MatchingFiles found{{"a.910", "b.910"}, 0};
  EXPECT_EQ(RunOver("*.910", found, {}, "").status, 0);
  EXPECT_EQ(RunOver("*.910", found, {{"a.910", 1}}, "").status, 1);
  EXPECT_EQ(RunOver("*.910", found, {{"b.910", 1}}, "").status, 1);
  EXPECT_EQ(RunOver("*.910", found, {{"a.910", 2}, {"b.910", 1}}, "").status, 2);
  // The runs after the input has ended get the empty answer, as every
  // question does then.
  EXPECT_EQ(RunOver("*.910", found, {}, "E\n").runs,
            (std::vector<std::string>{"a.910 <- E", "b.910 <- "}));
}

TEST(MatchingRunsTest, NothingRunsWhenNothingCanBeFound) {
  const struct {
    const char* what;
    std::string pattern;
    MatchingFiles found;
    bool looked;
    std::string error_line;
  } cases[] = {
      {"no match", "C:\\kpg\\rad*.910", {}, true, "No file matches C:\\kpg\\rad*.910\r\n"},
      {"a name that cannot be shown as it is",
       "rad\x1b*.910",
       {},
       true,
       "No file matches rad\\x1b*.910\r\n"},
      {"a folder that cannot be read",
       "C:\\kpg\\rad*.910",
       {{"C:\\kpg\\radio.910"}, 5},
       true,
       "Cannot look for files matching C:\\kpg\\rad*.910: "},
      {"a wildcard in a folder's name",
       "C:\\k*\\radio.910",
       {{"C:\\kpg\\radio.910"}, 0},
       false,
       "Cannot use C:\\k*\\radio.910: * and ? are taken in the file's own name only, not in the "
       "names of its folders\r\n"},
      {"a wildcard in a folder's name and the file's",
       "old?/*.910",
       {{"old1/a.910"}, 0},
       false,
       "Cannot use old?/*.910: * and ? are taken in the file's own name only, not in the names "
       "of its folders\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunOver(c.pattern, c.found, {}, "E\n");
    EXPECT_EQ(outcome.status, 1) << c.what;
    EXPECT_TRUE(outcome.runs.empty()) << c.what;
    EXPECT_EQ(outcome.output, "") << c.what;
    EXPECT_EQ(outcome.patterns_looked_for.size(), c.looked ? 1u : 0u) << c.what;
    EXPECT_EQ(outcome.errors.rfind(c.error_line, 0), 0u) << c.what << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << c.what;
  }
}

}  // namespace
}  // namespace rfretune
