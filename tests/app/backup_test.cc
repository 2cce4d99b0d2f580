// The copy saved beside a data file before its first changed byte: made
// once, holding the original bytes, never over another file, and not made
// when nothing changes, when turned off, or for a listing or a preview.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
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
    EXPECT_EQ(done.errors, "Original saved as " + name + ".bak\r\n");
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
            "Original saved as " + name + ".1.bak\r\n");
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
  EXPECT_EQ(third.errors, "Original saved as " + name + ".3.bak\r\n");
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

TEST(BackupTest, KeepsTheFilesPermissionBitsButNeverSetuidSetgidOrSticky) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows files have no permission bits: a backup takes its folder's "
                  "permissions, as the data file beside it did";
#else
  for (const mode_t mode : {0600, 0640, 0664, 04755, 02750, 06775, 01666}) {
    SCOPED_TRACE(::testing::Message() << "file mode " << std::oct << mode);
    TempDir dir;
    const std::string name = dir.Write("radio.900", DemoBytes("radio.900"));
    ASSERT_EQ(chmod(name.c_str(), mode), 0);
    ASSERT_EQ(RunPiped({name}, "").status, 0);
    struct stat info;
    ASSERT_EQ(stat((name + ".bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode & 0777) << "mode " << std::oct << info.st_mode;
  }
#endif
}

#if !defined(_WIN32)
constexpr uid_t kNobody = 65534;
constexpr int kCannotRunAsNobody = 126;

// Runs the program over the file with no input, as root or, in a child
// that gives up root, as uid and gid 65534 with no other group; its exit
// status, or kCannotRunAsNobody.
int RunAs(bool nobody, const std::string& name) {
  std::vector<std::string> arguments = {RFRETUNE_BINARY, name};
  std::vector<char*> argv = {arguments[0].data(), arguments[1].data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (nobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotRunAsNobody);
    }
    execv(argv[0], argv.data());
    _exit(kCannotRunAsNobody);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(BackupTest, IsTheFileOwnersOrOnlyItsOwnersToRead) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give files to another user and to run as one";
  }
  const struct {
    const char* what;
    bool run_as_nobody;
    gid_t file_group;
    mode_t file_mode;
    gid_t backup_group;
    mode_t backup_mode;
  } cases[] = {
      // Root backs up another user's files: the copy is theirs, never a
      // root-owned setuid program, and readable by whoever read the file.
      {"root, setuid file of another user", false, kNobody, 04755, kNobody, 0755},
      {"root, another user's private file", false, kNobody, 0600, kNobody, 0600},
      // An ordinary user: its own file keeps owner, group and bits; a
      // file of a group it is not in cannot give that group the copy, so
      // no group or other user may read it.
      {"user, own file of its own group", true, kNobody, 06750, kNobody, 0750},
      {"user, own file of a group it is not in", true, 0, 0664, kNobody, 0600},
  };
  const Bytes original = DemoBytes("radio.B80");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(chown(dir.Path().c_str(), kNobody, kNobody), 0);
    const std::string name = dir.Write("radio.B80", original);
    ASSERT_EQ(chown(name.c_str(), kNobody, c.file_group), 0);
    ASSERT_EQ(chmod(name.c_str(), c.file_mode), 0);
    const int status = RunAs(c.run_as_nobody, name);
    if (status == kCannotRunAsNobody) GTEST_SKIP() << "the program cannot be run as uid 65534";
    ASSERT_EQ(status, 0);
    struct stat info;
    ASSERT_EQ(stat((name + ".bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, c.backup_group);
    EXPECT_EQ(info.st_mode & 07777, c.backup_mode) << "mode " << std::oct << info.st_mode;
    EXPECT_EQ(ReadFileBytes(name + ".bak"), original);
  }
}
#endif  // !defined(_WIN32)

TEST(BackupTest, AHoleIsCopiedAsAHoleQuicklyAndSilently) {
#if defined(_WIN32)
  GTEST_SKIP() << "a backup on Windows is a dense copy";
#else
  constexpr off_t kSize = off_t{1} << 30;
  constexpr off_t kHead = 1024 * 1024;
  TempDir dir;
  const Bytes original = DemoBytes("radio.910");
  const std::string name = dir.Write("radio.910", original);
  ASSERT_EQ(truncate(name.c_str(), kSize), 0);
  struct stat info;
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  if (info.st_blocks * 512 >= kSize) {
    GTEST_SKIP() << "the file system here keeps no holes: a dense copy is right";
  }
  const auto started = std::chrono::steady_clock::now();
  const Finished done = RunPiped({name}, "");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(done.status, 0);
  // Standard error is no terminal: no progress line.
  EXPECT_EQ(done.errors, "Original saved as " + name + ".bak\r\n");
  EXPECT_LT(took, std::chrono::seconds(1));

  const std::string backup = name + ".bak";
  ASSERT_EQ(stat(backup.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, kSize);
  EXPECT_LT(info.st_blocks * 512, 2 * kHead);
  // The original's bytes at the head, and nothing but a hole after it.
  const int fd = open(backup.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  Bytes head(kHead);
  EXPECT_EQ(pread(fd, head.data(), head.size(), 0), kHead);
  Bytes expected = original;
  expected.resize(kHead, 0);
  EXPECT_EQ(head, expected);
  EXPECT_EQ(lseek(fd, kHead, SEEK_DATA), -1);
  close(fd);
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
  EXPECT_EQ(done.errors,
            "Cannot save a backup of " + name + ": " + testing::IoErrorText() + "\r\n");
  EXPECT_EQ(ReadFileBytes(name), original);
  EXPECT_EQ(FolderNames(dir), std::set<std::string>{"radio.910"});
  EXPECT_EQ(done.output.find("Processing Complete"), std::string::npos);
  // The editor asked nothing after the failed write.
  EXPECT_EQ(done.output.find("920.1000"), std::string::npos);
}

}  // namespace
}  // namespace rfretune
