// The copy saved beside a data file before its first changed byte: made
// once, holding the original bytes, never over another file, and not made
// when nothing changes, when turned off, or for a listing or a preview.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::Finished;
using testing::Launch;
using testing::ReadFileBytes;
using testing::RunLaunch;
using testing::RunPiped;
using testing::TempDir;

constexpr const char* kEditOnce = "E\n1\n1\n920.1\n0\n";

std::set<std::string> FolderNames(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.insert(testing::Utf8Name(entry.path().filename()));
  }
  return names;
}

TEST(BackupTest, SavedOnceBeforeTheFirstChangeWithTheOriginalBytes) {
  // Batch and editor, each changing the file: one backup, named on stderr.
  const struct {
    const char* demo;
    const char* answers;
  } runs[] = {{"radio.900", ""},
              {"radio.910", ""},
              {"radio.910", "E\n1\n1\n920.1\n1\n1\n921\n0\n0\n"},
              {"kpg49d.dat", "E\n1\n1\nR\n927.125\nT\n903\nQ\n0\n"},
              {"radio.F80", ""}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.demo) + " answering " + run.answers);
    TempDir dir;
    const Bytes original = DemoBytes(run.demo);
    const std::string name = dir.Write(run.demo, original);
    const Finished done = RunPiped({name}, run.answers);
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.errors, "Original saved as " + name + ".bak\n");
    EXPECT_NE(ReadFileBytes(name), original);
    EXPECT_EQ(ReadFileBytes(name + ".bak"), original);
    EXPECT_EQ(FolderNames(dir), (std::set<std::string>{run.demo, std::string(run.demo) + ".bak"}));
  }
}

TEST(BackupTest, NeverOverwritesAndIsNotMadeWhenNothingChanges) {
  TempDir dir;
  const Bytes original = DemoBytes("radio.910");
  const std::string name = dir.Write("radio.910", original);
  ASSERT_EQ(RunPiped({name}, "").status, 0);
  const Bytes converted = ReadFileBytes(name);

  // A second batch changes nothing: no second backup.
  const Finished again = RunPiped({name}, "");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.errors, "");
  EXPECT_FALSE(testing::FileExists(name + ".1.bak"));

  // An edit that stores what the file already holds changes no byte: the
  // first of these two runs changes the record (its flags), the second not.
  EXPECT_EQ(RunPiped({name}, "E\n1\n9\n902.5\n0\n").errors,
            "Original saved as " + name + ".1.bak\n");
  const Bytes edited = ReadFileBytes(name);
  EXPECT_EQ(RunPiped({name}, "E\n1\n9\n902.5\n0\n").errors, "");
  EXPECT_FALSE(testing::FileExists(name + ".2.bak"));
  EXPECT_EQ(ReadFileBytes(name + ".1.bak"), converted);

  // A fresh original beside the old backups, and a link where the next
  // name would be: the backup takes the first free name and follows no link.
  // (Windows gives links to administrators only: there the name is taken
  // by a file of its own.)
  dir.Write("radio.910", original);
#if defined(_WIN32)
  const std::string elsewhere = dir.Write("radio.910.2.bak", {1, 2, 3});
#else
  const std::string elsewhere = dir.Write("elsewhere", {1, 2, 3});
  ASSERT_EQ(symlink(elsewhere.c_str(), (name + ".2.bak").c_str()), 0);
#endif
  const Finished third = RunPiped({name}, "");
  EXPECT_EQ(third.errors, "Original saved as " + name + ".3.bak\n");
  EXPECT_EQ(ReadFileBytes(name + ".bak"), original);
  EXPECT_EQ(ReadFileBytes(name + ".1.bak"), converted);
  EXPECT_EQ(ReadFileBytes(elsewhere), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadFileBytes(name + ".3.bak"), original);
  EXPECT_NE(edited, converted);
  EXPECT_EQ(ReadFileBytes(name), converted);
}

TEST(BackupTest, NotMadeWhenTurnedOffOrForAListingOrAPreview) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--no-backup"}, {"--list"}, {"--dry-run"}, {"-n", "--csv"}}) {
    SCOPED_TRACE(options[0]);
    TempDir dir;
    const std::string name = dir.Write("radio.910", DemoBytes("radio.910"));
    std::vector<std::string> arguments = options;
    arguments.push_back(name);
    const Finished done = RunPiped(arguments, "");
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.errors, "");
    EXPECT_EQ(FolderNames(dir), std::set<std::string>{"radio.910"});
  }
}

TEST(BackupTest, KeepsTheFilesPermissionBits) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows files have no permission bits: a backup takes its folder's "
                  "permissions, as the data file beside it did";
#else
  for (const mode_t mode : {0600, 0640, 0664}) {
    TempDir dir;
    const std::string name = dir.Write("radio.900", DemoBytes("radio.900"));
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
    ASSERT_EQ(RunPiped({name}, "").status, 0);
    struct stat info;
    ASSERT_EQ(stat((name + ".bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
#endif
}

TEST(BackupTest, AFailedBackupEndsTheEditorBeforeTheFrequencyIsWritten) {
  TempDir dir;
  const Bytes original = DemoBytes("radio.910");
  const std::string name = dir.Write("radio.910", original);
  const Finished done = RunLaunch(Launch{.arguments = {name},
                                         .program = RFRETUNE_FAULT_BINARY,
                                         .environment = {"RFRETUNE_FAULT=write@0"}},
                                  kEditOnce);
  EXPECT_EQ(done.status, 1);
  EXPECT_EQ(done.errors, "Cannot save a backup of " + name + ": " + testing::IoErrorText() + "\n");
  EXPECT_EQ(ReadFileBytes(name), original);
  EXPECT_EQ(FolderNames(dir), std::set<std::string>{"radio.910"});
  EXPECT_EQ(done.output.find("Processing Complete"), std::string::npos);
  // The editor asked nothing after the failed write.
  EXPECT_EQ(done.output.find("920.1000"), std::string::npos);
}

}  // namespace
}  // namespace rfretune
