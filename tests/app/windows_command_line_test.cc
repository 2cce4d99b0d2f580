// The built program run with the command lines of Windows users: a name
// with wildcards, which the Windows program expands itself, /? for the
// usage, and runs that end without waiting for a key unless alone on a
// console window. On Linux the same command lines keep their meaning: the
// shell expands wildcards, and *, ? and /? are parts of a name.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "io/close_prompt.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

#if defined(_WIN32)
#include "io/wide_text.h"
#endif

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::FileExists;
using testing::Finished;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;

constexpr const char* kBatchAnswers = "\n";

// The demo .910 file as a run with these answers leaves it.
Bytes Radio910After(const std::string& answers) {
  TempDir dir;
  const std::string name = dir.Write("radio.910", DemoBytes("radio.910"));
  EXPECT_EQ(RunPiped({name}, answers).status, 0) << answers;
  return ReadFileBytes(name);
}

#if defined(_WIN32)
constexpr const char* kSpoteditAnswers = "E\n1\n1\n920.1\n0\n0\n";

// Marks the file hidden; false where the file system keeps no such mark.
bool MakeHidden(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  return SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN) &&
         (GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
}

TEST(WildcardProgramTest, EachMatchingFileRunsInTurnWithTheNextAnswers) {
  const Bytes demo = DemoBytes("radio.910");
  const Bytes after_spotedit = Radio910After(kSpoteditAnswers);
  const Bytes after_batch = Radio910After(kBatchAnswers);
  ASSERT_NE(after_spotedit, demo);
  ASSERT_NE(after_batch, demo);
  ASSERT_NE(after_spotedit, after_batch);

  TempDir dir;
  // In ordinal order ignoring case, as Explorer and dir show them; in
  // ordinal order with case, Radc.910 would come first.
  const std::string first = dir.Write("radA.910", demo);
  const std::string held = dir.Write("radB.910", demo);
  const std::string last = dir.Write("Radc.910", demo);
  // Not matched: through its long name radio.9101 is not rad*.910, though
  // its short name RADIO~1.910 is.
  const std::string longer = dir.Write("radio.9101", demo);
  const std::string other = dir.Write("other.910", demo);
  std::filesystem::create_directory(testing::FsPath(dir.Path() + "/rad-folder.910"));
  const std::string hidden = dir.Write("radh.910", demo);
  const bool hidden_made = MakeHidden(hidden);
  if (!hidden_made) std::cout << "Not run here: the file system keeps no hidden mark\n";

  // The file in the middle fails: another program holds it.
  testing::FileHolder holder(held);
  ASSERT_TRUE(holder.Holds());
  const Finished run =
      RunPiped({dir.Path() + "/rad*.910"}, std::string(kSpoteditAnswers) + kBatchAnswers);

  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(ReadFileBytes(first), after_spotedit);
  EXPECT_EQ(ReadFileBytes(held), demo);
  EXPECT_EQ(ReadFileBytes(last), after_batch);
  for (const std::string& untouched : {longer, other, hidden}) {
    EXPECT_EQ(ReadFileBytes(untouched), demo) << untouched;
    EXPECT_FALSE(FileExists(untouched + ".bak")) << untouched;
  }
  EXPECT_TRUE(FileExists(first + ".bak"));
  EXPECT_TRUE(FileExists(last + ".bak"));

  const std::vector<std::string> headings = {"File 1 of 3: " + first + "\r\n",
                                             "File 2 of 3: " + held + "\r\n",
                                             "File 3 of 3: " + last + "\r\n"};
  std::size_t at = 0;
  for (const std::string& heading : headings) {
    const std::size_t found = run.output.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading << " in\n" << run.output;
    at = found + heading.size();
  }
  EXPECT_EQ(run.output.find("File 4 of"), std::string::npos);
  EXPECT_EQ(run.output.find(longer), std::string::npos);
  EXPECT_NE(run.errors.find("File " + held + " is in use by another program\r\n"), std::string::npos)
      << run.errors;
}

TEST(WildcardProgramTest, TheWordsAreJoinedBeforeTheNameIsExpanded) {
  TempDir dir;
  const std::string name = dir.Write("my radio.910", DemoBytes("radio.910"));
  const Finished run = RunPiped({dir.Path() + "/my", "rad*.910"}, kBatchAnswers);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("File 1 of 1: " + name + "\r\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes(name), Radio910After(kBatchAnswers));
}

TEST(WildcardProgramTest, NothingRunsWhenNothingMatches) {
  TempDir dir;
  const Bytes demo = DemoBytes("radio.910");
  const std::string radio = dir.Write("radio.910", demo);
  const struct {
    std::string pattern;
    std::string error;
  } cases[] = {
      {dir.Path() + "/nothing*.910", "No file matches " + dir.Path() + "/nothing*.910\r\n"},
      {dir.Path() + "/radio.91?0", "No file matches " + dir.Path() + "/radio.91?0\r\n"},
      {dir.Path() + "/no folder/*.910", "No file matches " + dir.Path() + "/no folder/*.910\r\n"},
      {dir.Path() + "/*/radio.910", "Cannot use " + dir.Path() +
                                        "/*/radio.910: * and ? are taken in the file's own name "
                                        "only, not in the names of its folders\r\n"},
  };
  for (const auto& c : cases) {
    const Finished run = RunPiped({c.pattern}, kBatchAnswers);
    EXPECT_EQ(run.status, 1) << c.pattern;
    EXPECT_EQ(run.errors, c.error) << c.pattern;
    EXPECT_EQ(run.output.find("File 1 of"), std::string::npos) << c.pattern;
  }
  EXPECT_EQ(ReadFileBytes(radio), demo);
}
#else
constexpr const char* kWindowsOnly = "only the Windows program expands wildcards itself";
TEST(WildcardProgramTest, EachMatchingFileRunsInTurnWithTheNextAnswers) {
  GTEST_SKIP() << kWindowsOnly;
}
TEST(WildcardProgramTest, TheWordsAreJoinedBeforeTheNameIsExpanded) {
  GTEST_SKIP() << kWindowsOnly;
}
TEST(WildcardProgramTest, NothingRunsWhenNothingMatches) { GTEST_SKIP() << kWindowsOnly; }
#endif

#if defined(_WIN32)
TEST(WildcardProgramTest, OnLinuxAStarIsACharacterOfTheName) {
  GTEST_SKIP() << "no Windows file name can hold * or ?";
}
#else
// The shell has expanded what it could; what is left is a name, whole.
TEST(WildcardProgramTest, OnLinuxAStarIsACharacterOfTheName) {
  TempDir dir;
  const Bytes demo = DemoBytes("radio.910");
  const std::string starred = dir.Write("rad*.910", demo);
  const std::string radio = dir.Write("radio.910", demo);
  const Finished run = RunPiped({starred}, kBatchAnswers);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadFileBytes(starred), Radio910After(kBatchAnswers));
  EXPECT_EQ(ReadFileBytes(radio), demo);
  EXPECT_EQ(run.output.find("File 1 of"), std::string::npos);

  const Finished missing = RunPiped({dir.Path() + "/nothing*.910"}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "File " + dir.Path() + "/nothing*.910 not found\r\n");
}
#endif

TEST(SlashQuestionMarkTest, AloneItGivesTheUsageOnWindowsAndNamesAFileElsewhere) {
  const Finished help = RunPiped({"--help"}, "");
  const Finished slash = RunPiped({"/?"}, "");
#if defined(_WIN32)
  EXPECT_EQ(slash.status, 0);
  EXPECT_EQ(slash.output, help.output);
  EXPECT_EQ(slash.errors, "");
#else
  EXPECT_EQ(slash.status, 1);
  EXPECT_NE(slash.output.find("File /? not found"), std::string::npos) << slash.output;
#endif
  ASSERT_NE(help.output.find("Usage: rfretune"), std::string::npos);
  // With other words it is part of a name, on every system.
  const Finished more = RunPiped({"/?", "radio.txt"}, "");
  EXPECT_EQ(more.status, 1);
  EXPECT_EQ(more.output.find("Usage: rfretune"), std::string::npos);
}

// Whoever starts the program with a pipe, as a script or a test does, has
// the program end as soon as its work is done: no run here waits for a
// key, and the runs end with their own status.
TEST(ClosePromptProgramTest, ARunFromAPipeNeverWaitsForAKey) {
  TempDir dir;
  const std::string radio = dir.Write("radio.910", DemoBytes("radio.910"));
  const struct {
    std::vector<std::string> arguments;
    const char* answers;
    int status;
  } runs[] = {
      {{radio}, kBatchAnswers, 0},
      {{dir.Path() + "/gone.910"}, "", 1},
      {{}, "", 0},
      {{"--frobnicate"}, "", 2},
      {{"--help"}, "", 0},
  };
  for (const auto& r : runs) {
    const std::string label = r.arguments.empty() ? "(no name)" : r.arguments[0];
    const Finished run = RunPiped(r.arguments, r.answers);
    EXPECT_EQ(run.status, r.status) << label;
    EXPECT_EQ(run.output.find(kClosePrompt), std::string::npos) << label;
    EXPECT_EQ(run.errors.find(kClosePrompt), std::string::npos) << label;
  }
}

}  // namespace
}  // namespace rfretune
