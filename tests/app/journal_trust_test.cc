// When a journal is believed. A run acts on a journal only when it is
// provably ours and about this file: users sharing a folder cannot plant
// one, take its partial names first, or reach a file through a second name
// that misses the journal; a journal that a power cut brings back after
// its removal stands for nothing.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/journal.h"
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

// radio.B80 killed after 36 bytes of its write to the file: torn, with its
// backup and its whole journal beside it.
struct Torn {
  std::string name;
  std::string journal;
  Bytes before;
  Bytes torn;
  Bytes journal_bytes;
};

Torn TearTheFile(const TempDir& dir, const std::string& demo = "radio.B80") {
  Torn t{dir.Write(demo, DemoBytes(demo.c_str())), "", DemoBytes(demo.c_str()), {}, {}};
  t.journal = JournalNameOf(t.name);
  const Finished cut = RunLaunch(Launch{.arguments = {t.name},
                                        .program = RFRETUNE_FAULT_BINARY,
                                        .environment = {"RFRETUNE_FAULT=kill@36/data"}},
                                 "");
  EXPECT_NE(cut.status, 0);
  t.torn = ReadFileBytes(t.name);
  t.journal_bytes = ReadFileBytes(t.journal);
  EXPECT_FALSE(t.journal_bytes.empty());
  return t;
}

// A file with a second name (a hard link) is never changed: a run through
// one name cannot find every journal a run through another left. Listing
// and preview go on, with a warning.
TEST(JournalTrustTest, AFileWithTwoNamesIsNotChanged) {
  TempDir dir;
  const Torn t = TearTheFile(dir, "radio.910");
  const std::string second = dir.Path() + "/second.910";
  std::filesystem::create_hard_link(testing::FsPath(t.name), testing::FsPath(second));
  const std::string clean = dir.Write("clean.910", t.torn);
  // A plan that changes nothing: the file's own listing.
  const std::string plan = dir.Path() + "/plan.csv";
  {
    const std::string listing = RunPiped({"--list", "--csv", clean}, "").output;
    testing::WriteFileBytes(plan, Bytes(listing.begin(), listing.end()));
  }
  for (const std::string& name : {second, t.name}) {
    SCOPED_TRACE(name);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--no-backup"}, {"--apply", plan}}) {
      std::vector<std::string> arguments = options;
      arguments.push_back(name);
      // Refused at the open, before the question of the editor: the
      // dialogue is that of a file that is not there.
      const Finished refused = RunPiped(arguments, "E\n");
      EXPECT_EQ(refused.status, 1);
      arguments.back() = dir.Path() + "/missing.910";
      EXPECT_EQ(refused.output, RunPiped(arguments, "E\n").output);
      EXPECT_EQ(refused.errors,
                "Cannot change file " + name +
                    ": it has 2 names (hard links), and a run through one name could miss an "
                    "interrupted change that a run through another left; remove its other "
                    "names, then run again, or copy it to a name of its own and change the "
                    "copy; file " + name + " was not changed\r\n");
      EXPECT_EQ(ReadFileBytes(t.name), t.torn);
    }
    const Finished listed = RunPiped({"--list", name}, "");
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.errors.find("Warning: file " + name +
                                 " has 2 names (hard links); a run that changes it refuses it: "
                                 "copy it to a name of its own first\r\n"),
              std::string::npos)
        << listed.errors;
  }
  EXPECT_EQ(ReadFileBytes(t.journal), t.journal_bytes);
  // Once the file has one name again, its journal is finished.
  std::filesystem::remove(testing::FsPath(second));
  const Finished next = RunPiped({"--no-backup", t.name}, "");
  EXPECT_EQ(next.status, 0) << next.errors;
  EXPECT_EQ(next.errors, "Finished an interrupted change to " + t.name + "\r\n");
  std::filesystem::remove(testing::FsPath(clean));
}

// The journal's removal can be undone by a power cut; it was made spent
// (its header overwritten and synced) first, so what comes back stands for
// nothing, even over a file changed since.
TEST(JournalTrustTest, AJournalThatComesBackAfterItsRemovalChangesNothing) {
  TempDir dir;
  const Torn t = TearTheFile(dir);
  ASSERT_EQ(RunPiped({"--no-backup", t.name}, "").status, 0);
  ASSERT_FALSE(testing::FileExists(t.journal));
  // Another program puts the bytes before back; then the journal returns,
  // spent, as the disk last held it.
  testing::WriteFileBytes(t.name, t.before);
  Bytes revived = t.journal_bytes;
  const Bytes spent = SpentJournalHeader();
  std::copy(spent.begin(), spent.end(), revived.begin());
  testing::WriteFileBytes(t.journal, revived);
  const std::string as_it_is = dir.Write("as-it-is.B80", t.before);
  for (const std::string option : {"--list", "--dry-run"}) {
    const Finished shown = RunPiped({option, t.name}, "");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.errors, "");
    EXPECT_EQ(shown.output, RunPiped({option, as_it_is}, "").output);
  }
  const Finished next = RunPiped({"--no-backup", t.name}, "");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.errors, "");
  EXPECT_FALSE(testing::FileExists(t.journal));
}

// A run removes what killed runs of its own file left under partial names,
// and nothing of another file's whose name begins as this one's does.
TEST(JournalTrustTest, OnlyTheFilesOwnLeftoversAreRemoved) {
  TempDir dir;
  const std::string name = dir.Write("radio.910", DemoBytes("radio.910"));
  const std::vector<std::string> own = {name + ".bak.partial", name + ".bak.abcdefghij12.partial",
                                        JournalNameOf(name) + ".0123456789ab.partial"};
  const std::vector<std::string> others = {name + ".bak.910.bak.abcdefghij12.partial",
                                           name + ".bak.x.partial",
                                           JournalNameOf(name) + ".notes.partial"};
  for (const std::string& leftover : own) testing::WriteFileBytes(leftover, {1});
  for (const std::string& leftover : others) testing::WriteFileBytes(leftover, {1});
  const Finished run = RunPiped({"--no-backup", name}, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  for (const std::string& leftover : own) EXPECT_FALSE(testing::FileExists(leftover)) << leftover;
  for (const std::string& leftover : others) EXPECT_TRUE(testing::FileExists(leftover)) << leftover;
}

#if !defined(_WIN32)
// The journal names the backup in full, by the folder the file really lies
// in, whatever name the run was given: a run from elsewhere names the
// same backup.
TEST(JournalTrustTest, TheJournalNamesTheBackupInFull) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() + "/real");
  std::filesystem::create_directory_symlink(dir.Path() + "/real", dir.Path() + "/link");
  const std::string name = dir.Path() + "/link/radio.B80";
  testing::WriteFileBytes(name, DemoBytes("radio.B80"));
  const Finished cut = RunLaunch(Launch{.arguments = {name},
                                        .program = RFRETUNE_FAULT_BINARY,
                                        .environment = {"RFRETUNE_FAULT=kill@36/data"}},
                                 "");
  ASSERT_NE(cut.status, 0);
  char resolved[PATH_MAX];
  ASSERT_NE(realpath((dir.Path() + "/real").c_str(), resolved), nullptr);
  const std::string journal_name = std::string(resolved) + "/radio.B80.journal";
  Journal journal;
  ASSERT_EQ(DecodeJournal(ReadFileBytes(journal_name), journal), JournalState::kJournal);
  EXPECT_EQ(journal.layout, 2);
  EXPECT_EQ(journal.backup, std::string(resolved) + "/radio.B80.bak");
  EXPECT_EQ(ReadFileBytes(journal.backup), DemoBytes("radio.B80"));
}

// What the tests below run as: the file's owner, another user of the
// machine, and root.
constexpr uid_t kOwner = 65534;
constexpr uid_t kOther = 65533;

std::string UserName(uid_t user) {
  const passwd* entry = getpwuid(user);
  return entry != nullptr ? entry->pw_name : "uid " + std::to_string(user);
}

// Runs the program (or the fault program) as that user, with no other
// group, and no input.
Finished RunAs(uid_t user, std::vector<std::string> arguments,
               const std::string& program = RFRETUNE_BINARY,
               const std::string& fault = "") {
  TempDir capture;
  const std::string out = capture.Path() + "/out";
  const std::string err = capture.Path() + "/err";
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Finished done;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDONLY);
    const int out_file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err_file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(null, 0);
    dup2(out_file, 1);
    dup2(err_file, 2);
    if (!fault.empty()) setenv("RFRETUNE_FAULT", fault.c_str(), 1);
    if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return done;
  if (WIFEXITED(status)) done.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) done.signal = WTERMSIG(status);
  const Bytes out_bytes = ReadFileBytes(out);
  const Bytes err_bytes = ReadFileBytes(err);
  done.output.assign(out_bytes.begin(), out_bytes.end());
  done.errors.assign(err_bytes.begin(), err_bytes.end());
  return done;
}

// A folder everyone may write to and nobody may remove another's file
// from, as /tmp: the file there belongs to its owner, readable and
// writable by the owner alone.
struct SharedFolder {
  TempDir dir;
  std::string name;
  std::string journal;
  Bytes before;
  SharedFolder() {
    chmod(dir.Path().c_str(), 01777);
    name = dir.Write("radio.910", DemoBytes("radio.910"));
    journal = JournalNameOf(name);
    before = ReadFileBytes(name);
    EXPECT_EQ(chown(name.c_str(), kOwner, kOwner), 0);
    EXPECT_EQ(chmod(name.c_str(), 0600), 0);
  }
  // A whole journal of this file, as a planter who can see its identity
  // and guess its bytes writes it: it sets the first four bytes.
  void Plant(uid_t owner, mode_t mode) const {
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    Journal planted{static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino),
                    info.st_size,
                    "",
                    {JournalRange{0, Bytes(before.begin(), before.begin() + 4), {1, 2, 3, 4}}}};
    testing::WriteFileBytes(journal, EncodeJournal(planted));
    ASSERT_EQ(chown(journal.c_str(), owner, owner), 0);
    ASSERT_EQ(chmod(journal.c_str(), mode), 0);
  }
};

TEST(JournalTrustTest, OnlyAJournalOfTheUserTheFilesOwnerOrRootIsBelieved) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users and run as them";
  const std::string others = "users other than its owner may write it";
  const std::string not_users = ", who is neither you, the owner of the file nor an administrator";
  const struct {
    const char* what;
    uid_t journal_owner;
    mode_t mode;
    bool second_name;
    uid_t runner;
    std::string why;  // empty: believed, and finished
  } cases[] = {
      {"another user's", kOther, 0644, false, kOwner,
       "it belongs to " + UserName(kOther) + not_users},
      {"another user's, run by root", kOther, 0600, false, 0,
       "it belongs to " + UserName(kOther) + not_users},
      {"the user's own, writable by the group", kOwner, 0620, false, kOwner, others},
      {"the user's own, writable by everyone", kOwner, 0606, false, kOwner, others},
      {"the user's own, with a second name", kOwner, 0600, true, kOwner,
       "it has 2 names (hard links)"},
      {"root's, which the user cannot write", 0, 0644, false, kOwner,
       "you cannot both read and write it"},
      {"the user's own", kOwner, 0600, false, kOwner, ""},
      {"the file owner's, run by root", kOwner, 0600, false, 0, ""},
      {"root's, run by root", 0, 0600, false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SharedFolder shared;
    shared.Plant(c.journal_owner, c.mode);
    if (c.second_name) {
      ASSERT_EQ(link(shared.journal.c_str(), (shared.dir.Path() + "/kept").c_str()), 0);
    }
    const Bytes journal = ReadFileBytes(shared.journal);
    if (!c.why.empty()) {
      const std::string as_it_is = shared.dir.Write("as-it-is.910", shared.before);
      chmod(as_it_is.c_str(), 0644);
      const Finished listed = RunAs(c.runner, {"--list", shared.name});
      EXPECT_EQ(listed.status, 0);
      EXPECT_EQ(listed.errors, "Warning: " + shared.journal + " (owner " +
                                   UserName(c.journal_owner) +
                                   ") is not used: it is not trusted as the file's journal: " +
                                   c.why + "; file " + shared.name + " is shown as it is\r\n");
      EXPECT_EQ(listed.output, RunAs(c.runner, {"--list", as_it_is}).output);
    }
    const Finished run = RunAs(c.runner, {"--no-backup", shared.name});
    if (c.why.empty()) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, "Finished an interrupted change to " + shared.name + "\r\n");
      EXPECT_FALSE(testing::FileExists(shared.journal));
      continue;
    }
    const std::string mover =
        c.journal_owner == c.runner ? "move it away"
        : c.why.rfind("it belongs to ", 0) == 0
            ? "its owner or an administrator must move it away"
            : "it belongs to " + UserName(c.journal_owner) +
                  ": its owner or an administrator must move it away";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Cannot use file " + shared.name + ": " + shared.journal +
                              " is not trusted as its journal: " + c.why + "; " + mover +
                              ", then run again; file " + shared.name +
                              " was not changed (if it is left by a run of yours that was cut "
                              "short, the file may be partly changed: restore it from its "
                              "backup)\r\n");
    EXPECT_EQ(ReadFileBytes(shared.name), shared.before);
    EXPECT_EQ(ReadFileBytes(shared.journal), journal);
  }
}

// Another user's files under the partial names, which the file's owner
// cannot remove from the shared folder, neither stop a run nor are touched;
// the user's own leftovers go.
TEST(JournalTrustTest, PartialNamesCannotBeTakenFirst) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users and run as them";
  SharedFolder shared;
  const std::vector<std::string> foreign = {
      shared.name + ".bak.partial", shared.journal + ".partial",
      shared.name + ".bak.aaaaaaaaaaaa.partial", shared.journal + ".aaaaaaaaaaaa.partial"};
  for (const std::string& name : foreign) {
    testing::WriteFileBytes(name, {});
    ASSERT_EQ(chown(name.c_str(), kOther, kOther), 0);
  }
  const std::string own = shared.name + ".bak.bbbbbbbbbbbb.partial";
  testing::WriteFileBytes(own, {1, 2, 3});
  ASSERT_EQ(chown(own.c_str(), kOwner, kOwner), 0);
  const Finished run = RunAs(kOwner, {shared.name});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(ReadFileBytes(shared.name), shared.before);
  EXPECT_EQ(ReadFileBytes(shared.name + ".bak"), shared.before);
  for (const std::string& name : foreign) EXPECT_TRUE(testing::FileExists(name)) << name;
  EXPECT_FALSE(testing::FileExists(own));
  EXPECT_EQ(testing::PartialFilesIn(shared.dir.Path()).size(), foreign.size());
}

// A run by root killed on a user's file leaves a journal the user's own
// runs can finish: the file owner's, with the file's bits less the
// group's and others' write.
TEST(JournalTrustTest, AJournalRootLeavesIsTheFileOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users and run as them";
  SharedFolder shared;
  ASSERT_EQ(chmod(shared.name.c_str(), 0664), 0);
  const Finished cut = RunAs(0, {"--no-backup", shared.name}, RFRETUNE_FAULT_BINARY, "kill@36/data");
  ASSERT_EQ(cut.signal, 9) << cut.errors;
  struct stat info;
  ASSERT_EQ(lstat(shared.journal.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kOwner);
  EXPECT_EQ(info.st_gid, static_cast<gid_t>(kOwner));
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  const Finished next = RunAs(kOwner, {"--no-backup", shared.name});
  EXPECT_EQ(next.status, 0) << next.errors;
  EXPECT_EQ(next.errors, "Finished an interrupted change to " + shared.name + "\r\n");
  EXPECT_FALSE(testing::FileExists(shared.journal));
}
#endif  // !defined(_WIN32)

}  // namespace
}  // namespace rfretune
