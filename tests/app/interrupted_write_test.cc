// A run killed at any moment of its write, as SIGKILL, the system running
// out of memory or a power cut would stop it: the fault program dies after
// the N-th byte it writes to the backup, the journal or the file, or just
// after its N-th sync. Whatever the moment, a listing then shows the file
// either as it was or as the finished run leaves it, and the next run
// leaves it exactly as a run that was never interrupted, with the original
// in NAME.bak; no third state, no partial file, no journal is left.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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
using testing::Replace;
using testing::RunLaunch;
using testing::RunPiped;
using testing::TempDir;

struct Interrupted {
  const char* demo;
  std::vector<std::string> options;
  const char* target;  // the file whose bytes are counted
  int last;            // kills after 0 .. last bytes of it (or syncs)
  int step = 1;
};

// The run is killed after every byte of its write to the file; of the
// backup and the journal, whose bytes all stand in the same place, after
// every seventh. Under Wine, where each run costs far more, after every
// 13th and every 61st.
#if defined(_WIN32)
constexpr int kDataStep = 13;
constexpr int kStep = 61;
#else
constexpr int kDataStep = 1;
constexpr int kStep = 7;
#endif

// Under the sanitizers every run costs several times as much: there each
// moment is tried with a chance of one in kSampleOneIn (the first and the
// last always), drawn anew on every run of the test from a seed it names;
// RFRETUNE_TEST_SEED=N repeats a run's choice.
#if defined(RFRETUNE_SANITIZE)
constexpr unsigned kSampleOneIn = 5;
#else
constexpr unsigned kSampleOneIn = 1;
#endif
// The same for the kills of single stores, which Windows (under Wine) pays
// for as dearly.
#if defined(RFRETUNE_SANITIZE) || defined(_WIN32)
constexpr unsigned kStoreSampleOneIn = 5;
#else
constexpr unsigned kStoreSampleOneIn = 1;
#endif

// Which moments a test tries: each with a chance of one in `one_in`, from
// a seed it names when it samples at all.
class MomentSample {
 public:
  explicit MomentSample(unsigned one_in)
      : one_in_(one_in), seed_(testing::TestSeed()), random_(seed_) {
    if (one_in_ > 1) {
      ::testing::Test::RecordProperty("seed", std::to_string(seed_));
      std::printf("moments sampled one in %u, seed %u (RFRETUNE_TEST_SEED=%u repeats them)\n",
                  one_in_, seed_, seed_);
    }
  }
  unsigned Seed() const { return seed_; }
  bool Skips() { return one_in_ > 1 && random_() % one_in_ != 0; }

 private:
  unsigned one_in_;
  unsigned seed_;
  std::mt19937 random_;
};

TEST(InterruptedWriteTest, NextRunLeavesTheFileAsAnUninterruptedRun) {
  MomentSample sample(kSampleOneIn);
  SCOPED_TRACE("seed " + std::to_string(sample.Seed()));
  // radio.B80: a backup of 478 bytes, a journal of 152 and a write of 72;
  // radio.910 without a backup: a journal of 245 bytes, a write of 251;
  // and each of their syncs.
  const Interrupted cases[] = {
      {"radio.B80", {}, "backup", 478, kStep},
      {"radio.B80", {}, "journal", 152, kStep},
      {"radio.B80", {}, "data", 72, kDataStep},
      {"radio.B80", {}, "sync", 8},
      {"radio.910", {"--no-backup"}, "journal", 245, kStep},
      {"radio.910", {"--no-backup"}, "data", 251, kDataStep},
      {"radio.910", {"--no-backup"}, "sync", 5},
  };
  TempDir dir;
  for (const Interrupted& c : cases) {
    const Bytes before = DemoBytes(c.demo);
    const std::string normal_name = dir.Write(std::string("normal-") + c.demo, before);
    ASSERT_EQ(RunPiped({"--no-backup", normal_name}, "").status, 0);
    const Bytes normal = ReadFileBytes(normal_name);
    const std::string listing_before =
        RunPiped({"--list", dir.Write(std::string("before-") + c.demo, before)}, "").output;
    const std::string listing_after = RunPiped({"--list", normal_name}, "").output;

    const std::string name = dir.Path() + "/" + c.demo;
    const std::string journal = JournalNameOf(name);
    for (int n = 0; n <= c.last; n += c.step) {
      if (n != 0 && n + c.step <= c.last && sample.Skips()) continue;
      const std::string fault = std::string(c.target) == "sync"
                                    ? "killsync@" + std::to_string(n + 1)
                                    : "kill@" + std::to_string(n) + "/" + c.target;
      SCOPED_TRACE(std::string(c.demo) + " " + fault);
      dir.Write(c.demo, before);
      Launch killed{.arguments = c.options, .program = RFRETUNE_FAULT_BINARY,
                    .environment = {"RFRETUNE_FAULT=" + fault}};
      killed.arguments.push_back(name);
      const Finished cut = RunLaunch(killed, "");
      if (cut.status == 0) continue;  // the fault lay past the run's last byte
#if !defined(_WIN32)
      ASSERT_EQ(cut.signal, 9) << cut.errors;
#endif
      const bool pending = testing::FileExists(journal);
      const Bytes journal_bytes = ReadFileBytes(journal);
      const bool spent =
          pending && std::string(journal_bytes.begin(), journal_bytes.end()).rfind("rfretune journal -", 0) == 0;
      const Finished listed = RunPiped({"--list", name}, "");
      EXPECT_EQ(listed.status, 0) << listed.errors;
      // Without a journal the file is whole, as it was or as the run leaves
      // it (killed after the journal went); with one, it is shown as the
      // next run leaves it. Byte for byte the listing of one of the two
      // files; the ending of the name is the same.
      const Bytes cut_bytes = ReadFileBytes(name);
      if (!pending) {
        EXPECT_TRUE(cut_bytes == before || cut_bytes == normal);
      }
      EXPECT_EQ(listed.output, pending || cut_bytes == normal ? listing_after : listing_before);

      const Finished next = RunPiped({"--no-backup", name}, "");
      EXPECT_EQ(next.status, 0) << next.errors;
      EXPECT_EQ(ReadFileBytes(name), normal);
      const bool finished = next.errors.find("Finished an interrupted change to " + name +
                                             "\r\n") != std::string::npos;
      // A whole journal decided the change: the next run finishes it from
      // the journal, whether or not a byte of it had reached the file; a
      // spent one stands for nothing.
      EXPECT_EQ(finished, pending && !spent) << next.errors;
      EXPECT_FALSE(testing::FileExists(journal));
      EXPECT_EQ(testing::PartialFilesIn(dir.Path()), std::vector<std::string>{});
      if (c.options.empty() && testing::FileExists(name + ".bak")) {
        EXPECT_EQ(ReadFileBytes(name + ".bak"), before);
      }
      std::remove((name + ".bak").c_str());
    }
  }
}

// A store of each editor and an edit plan, killed at every moment of the
// journal's and the file's writes and after every sync: once the journal
// is whole the change is decided, so the listing shows it made and the
// next run that opens the file to change it (here a plan with no rows,
// which changes nothing of its own) finishes it from the journal; before
// that, the file is as it was, and so is the listing.
TEST(InterruptedWriteTest, AStoreOrAPlanOnceItsJournalIsWholeIsFinished) {
  const struct {
    const char* demo;
    std::string answers;
    std::string plan;  // empty: the editor's store, as the answers make it
  } cases[] = {
      {"radio.910", "E\n1\n1\n920.1\n0\n0\n", ""},
      {"kpg49d.dat", "E\n1\n1\nR\n927.125\nQ\n0\n", ""},
      {"kpg35d.dat", "", "location,receive_mhz\r\nsystem 1 group 3,920.5\r\n"},
  };
  MomentSample sample(kStoreSampleOneIn);
  SCOPED_TRACE("seed " + std::to_string(sample.Seed()));
  TempDir plans;  // kept out of the data file's folder
  const std::string nothing = plans.Write("nothing.csv", Bytes{'l', 'o', 'c', 'a', 't', 'i', 'o', 'n', '\r', '\n'});
  TempDir dir;
  for (const auto& c : cases) {
    const Bytes before = DemoBytes(c.demo);
    const std::string name = dir.Path() + "/" + c.demo;
    const std::string journal = JournalNameOf(name);
    std::vector<std::string> arguments = {"--no-backup"};
    if (!c.plan.empty()) {
      arguments.push_back("--apply");
      arguments.push_back(plans.Write("plan.csv", Bytes(c.plan.begin(), c.plan.end())));
    }
    arguments.push_back(name);
    dir.Write(c.demo, before);
    const Finished uncut = RunPiped(arguments, c.answers);
    ASSERT_EQ(uncut.status, 0) << uncut.errors;
    const Bytes normal = ReadFileBytes(name);
    ASSERT_NE(normal, before);
    const std::string listing_after = RunPiped({"--list", name}, "").output;
    dir.Write(c.demo, before);
    const std::string listing_before = RunPiped({"--list", name}, "").output;

    std::vector<std::string> faults;
    for (int n = 0; n <= 300; n += 7) faults.push_back("kill@" + std::to_string(n) + "/journal");
    for (int n = 0; n <= 8; ++n) faults.push_back("kill@" + std::to_string(n) + "/data");
    for (int n = 1; n <= 8; ++n) faults.push_back("killsync@" + std::to_string(n));
    for (const std::string& fault : faults) {
      // Killed before any byte of the file: the case a journal decides.
      if (fault != "kill@0/data" && sample.Skips()) continue;
      SCOPED_TRACE(std::string(c.demo) + " " + fault);
      dir.Write(c.demo, before);
      Launch killed{.arguments = arguments, .program = RFRETUNE_FAULT_BINARY,
                    .environment = {"RFRETUNE_FAULT=" + fault}};
      const Finished cut = RunLaunch(killed, c.answers);
      if (cut.status == 0) continue;  // the fault lay past the run's last byte
#if !defined(_WIN32)
      ASSERT_EQ(cut.signal, 9) << cut.errors;
#endif
      Journal unused;
      const bool whole = DecodeJournal(ReadFileBytes(journal), unused) == JournalState::kJournal;
      const Bytes cut_bytes = ReadFileBytes(name);
      if (!whole) {
        EXPECT_TRUE(cut_bytes == before || cut_bytes == normal);
      }
      const bool decided = whole || cut_bytes == normal;
      EXPECT_EQ(RunPiped({"--list", name}, "").output, decided ? listing_after : listing_before);

      const Finished next = RunPiped({"--no-backup", "--apply", nothing, name}, "");
      EXPECT_EQ(next.status, 0) << next.errors;
      EXPECT_EQ(next.errors.find("Finished an interrupted change to " + name) != std::string::npos,
                whole)
          << next.errors;
      EXPECT_EQ(ReadFileBytes(name), decided ? normal : before);
      EXPECT_FALSE(testing::FileExists(journal));
      EXPECT_EQ(testing::PartialFilesIn(dir.Path()), std::vector<std::string>{});
    }
  }
}

// radio.B80 as the fault program leaves it when killed after `bytes` of
// its write to the file, with its backup and journal beside it.
struct Killed {
  std::string name;
  std::string journal;
  Bytes before;  // the demo file
  Bytes normal;  // as an uninterrupted run leaves it
};

Killed KillDuringTheWrite(const TempDir& dir, int bytes) {
  Killed k{dir.Path() + "/radio.B80", "", DemoBytes("radio.B80"), {}};
  const std::string normal = dir.Write("normal.B80", k.before);
  EXPECT_EQ(RunPiped({"--no-backup", normal}, "").status, 0);
  k.normal = ReadFileBytes(normal);
  std::remove(normal.c_str());
  dir.Write("radio.B80", k.before);
  // Named once the file exists: Windows shows the journal under the file's
  // own name as the system resolves it.
  k.journal = JournalNameOf(k.name);
  const Finished cut = RunLaunch(
      Launch{.arguments = {k.name},
             .program = RFRETUNE_FAULT_BINARY,
             .environment = {"RFRETUNE_FAULT=kill@" + std::to_string(bytes) + "/data"}},
      "");
  EXPECT_NE(cut.status, 0);
  EXPECT_TRUE(testing::FileExists(k.journal));
  return k;
}

TEST(InterruptedWriteTest, ListingAndPreviewShowTheFinishedChangeAndWriteNothing) {
  TempDir dir;
  const Killed k = KillDuringTheWrite(dir, 36);
  const Bytes cut = ReadFileBytes(k.name);
  ASSERT_NE(cut, k.before);
  ASSERT_NE(cut, k.normal);
  const std::string finished = dir.Write("finished.B80", k.normal);
  const std::string warning = "Warning: " + k.journal + " holds an interrupted change to " +
                              k.name +
                              "; shown as the change leaves it; the next run that changes the "
                              "file finishes it\r\n";
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--list"}, {"--dry-run"}, {"--list", "--csv"}}) {
    std::vector<std::string> arguments = options;
    arguments.push_back(k.name);
    const Finished shown = RunPiped(arguments, "");
    arguments.back() = finished;
    const Finished expected = RunPiped(arguments, "");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.output, expected.output) << options[0];
    EXPECT_EQ(shown.errors, warning);
    EXPECT_EQ(ReadFileBytes(k.name), cut);
    EXPECT_TRUE(testing::FileExists(k.journal));
  }
  // The next run that changes the file finishes the change, says so, and
  // goes on with the batch, which then has nothing left to change.
  const Finished next = RunPiped({k.name}, "");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.errors, "Finished an interrupted change to " + k.name + "\r\n");
  EXPECT_EQ(ReadFileBytes(k.name), k.normal);
  EXPECT_FALSE(testing::FileExists(k.journal));
  EXPECT_EQ(ReadFileBytes(k.name + ".bak"), k.before);
  EXPECT_FALSE(testing::FileExists(k.name + ".1.bak"));
}

// A changing run refuses, and a listing or a preview shows the file as it
// is, with a warning that names the journal, its owner and the reason.
TEST(InterruptedWriteTest, AJournalThatDoesNotFitTheFileIsKeptAndNothingIsChanged) {
  const std::string does_not_match =
      "it does not match the file (the file was changed since, or the journal is damaged)";
  const std::string mismatch =
      "The journal JOURNAL of an interrupted change does not match file NAME (the file was "
      "changed since, or the journal is damaged): nothing was changed and the journal is kept; ";
  const struct {
    const char* what;
    void (*spoil)(const Killed& k);
    std::string message;
    std::string reason = {};
  } cases[] = {
      {"a byte of the change changed since",
       [](const Killed& k) {
         Bytes bytes = ReadFileBytes(k.name);
         std::size_t first = 0;
         while (k.before[first] == k.normal[first]) ++first;
         // Neither the byte before nor the byte after.
         bytes[first] = static_cast<std::uint8_t>(k.before[first] ^ k.normal[first] ^ 0xFF);
         std::ofstream(k.name, std::ios::binary | std::ios::in)
             .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
       },
       mismatch + "the original is saved in NAME.bak", does_not_match},
      {"the file replaced by a copy",
       [](const Killed& k) {
         // Written beside it first, so that it is a file of its own.
         const Bytes bytes = ReadFileBytes(k.name);
         std::ofstream(k.name + ".copy", std::ios::binary)
             .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
         std::remove(k.name.c_str());
         std::rename((k.name + ".copy").c_str(), k.name.c_str());
       },
       mismatch + "the original is saved in NAME.bak", does_not_match},
      {"the journal damaged",
       [](const Killed& k) {
         Bytes bytes = ReadFileBytes(k.journal);
         bytes[bytes.size() / 2] ^= 0x01;
         std::ofstream(k.journal, std::ios::binary)
             .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
       },
       mismatch + "restore the file from its backup (NAME.bak or NAME.N.bak)", does_not_match},
      {"the journal cut short",
       [](const Killed& k) {
         Bytes bytes = ReadFileBytes(k.journal);
         bytes.resize(bytes.size() - 1);
         std::ofstream(k.journal, std::ios::binary)
             .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
       },
       mismatch + "restore the file from its backup (NAME.bak or NAME.N.bak)", does_not_match},
      {"some other file under the journal's name",
       [](const Killed& k) { std::ofstream(k.journal, std::ios::binary) << "my notes\n"; },
       "Cannot use file NAME: JOURNAL is not a journal of rfretune; move it away, then run "
       "again; file NAME was not changed",
       "it is not a journal of rfretune"},
      // Crafted: a whole journal of this file whose range lies where an
      // offset plus a length overflows.
      {"a range far outside the file",
       [](const Killed& k) {
         Journal journal;
         ASSERT_EQ(DecodeJournal(ReadFileBytes(k.journal), journal), JournalState::kJournal);
         journal.ranges.back().offset = 0x7FFFFFFFFFFFFFFF;
         testing::WriteFileBytes(k.journal, EncodeJournal(journal));
       },
       mismatch + "the original is saved in NAME.bak", does_not_match},
      {"a folder under the journal's name",
       [](const Killed& k) {
         std::filesystem::remove(testing::FsPath(k.journal));
         std::filesystem::create_directory(testing::FsPath(k.journal));
       },
       "Cannot use file NAME: JOURNAL is a folder, not a journal of rfretune; move it away, then "
       "run again; file NAME was not changed",
       "it is a folder, not a journal of rfretune"},
#if !defined(_WIN32)
      // Never opened: a FIFO's writer would be let go, a reader would hang.
      {"a FIFO under the journal's name",
       [](const Killed& k) {
         std::filesystem::remove(k.journal);
         ASSERT_EQ(mkfifo(k.journal.c_str(), 0600), 0);
       },
       "Cannot use file NAME: JOURNAL is a FIFO, not a journal of rfretune; move it away, then "
       "run again; file NAME was not changed",
       "it is a FIFO, not a journal of rfretune"},
      // Even one that leads to the file's own journal: a link can be
      // turned to another file between a look and a read.
      {"a link under the journal's name",
       [](const Killed& k) {
         std::filesystem::rename(k.journal, k.journal + ".kept");
         std::filesystem::create_symlink(k.journal + ".kept", k.journal);
       },
       "Cannot use file NAME: JOURNAL is a symbolic link, not a journal of rfretune; move it "
       "away, then run again; file NAME was not changed",
       "it is a symbolic link, not a journal of rfretune"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Killed k = KillDuringTheWrite(dir, 0);
    c.spoil(k);
    const Bytes file = ReadFileBytes(k.name);
    const Bytes journal = ReadFileBytes(k.journal);
#if defined(_WIN32)
    // The journal keeps the backup's name as the system resolves it, and
    // the message shows it so: in full, with backslashes.
    const std::string backup = k.journal.substr(0, k.journal.size() - 8) + ".bak";
#else
    const std::string backup = k.name + ".bak";
#endif
    const std::string message =
        Replace(Replace(Replace(c.message, "saved in NAME.bak", "saved in " + backup), "JOURNAL",
                        k.journal),
                "NAME", k.name) +
        "\r\n";
    const std::string as_it_is = dir.Write("as-it-is.B80", file);
    const std::string warned_start = "Warning: " + k.journal + " (owner ";
    const std::string warned_end =
        ") is not used: " + c.reason + "; file " + k.name + " is shown as it is\r\n";
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--no-backup"}, {"--list"}, {"--dry-run"}}) {
      std::vector<std::string> arguments = options;
      arguments.push_back(k.name);
      const Finished refused = RunPiped(arguments, "");
      if (options.empty() || options[0] == "--no-backup") {
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, message);
      } else {
        EXPECT_EQ(refused.status, 0);
        EXPECT_EQ(refused.errors.rfind(warned_start, 0), 0u) << refused.errors;
        EXPECT_TRUE(refused.errors.size() > warned_end.size() &&
                    refused.errors.substr(refused.errors.size() - warned_end.size()) == warned_end)
            << refused.errors;
        arguments.back() = as_it_is;
        EXPECT_EQ(refused.output, RunPiped(arguments, "").output);
      }
      EXPECT_EQ(ReadFileBytes(k.name), file);
      EXPECT_EQ(ReadFileBytes(k.journal), journal);
      EXPECT_FALSE(testing::FileExists(k.name + ".1.bak"));
    }
  }
}

TEST(InterruptedWriteTest, AJournalThatCannotBeCreatedRefusesTheChange) {
  TempDir dir;
  const Bytes before = DemoBytes("radio.910");
  const std::string name = dir.Write("radio.910", before);
  testing::UnwritableFile folder(dir.Path());
  if (!folder.Made()) GTEST_SKIP() << "the folder cannot be made unwritable here";
  const Finished refused = RunPiped({"--no-backup", name}, "");
  EXPECT_EQ(refused.status, 1);
  const std::string start = "Cannot create the journal " + JournalNameOf(name) + ": ";
  EXPECT_EQ(refused.errors.rfind(start, 0), 0u) << refused.errors;
  const std::string end = "; " + name + " was not changed\r\n";
  ASSERT_GE(refused.errors.size(), end.size());
  EXPECT_EQ(refused.errors.substr(refused.errors.size() - end.size()), end) << refused.errors;
  EXPECT_FALSE(testing::FileExists(JournalNameOf(name)));
  EXPECT_EQ(ReadFileBytes(name), before);
}

#if !defined(_WIN32)
// Every name of one file, through a link, finds the same journal.
TEST(InterruptedWriteTest, EveryNameOfTheFileFindsItsJournal) {
  TempDir dir;
  TempDir elsewhere;
  const Killed k = KillDuringTheWrite(dir, 36);
  const std::string link = elsewhere.Path() + "/link.B80";
  ASSERT_EQ(symlink(k.name.c_str(), link.c_str()), 0);
  const Finished next = RunPiped({"--no-backup", link}, "");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.errors, "Finished an interrupted change to " + link + "\r\n");
  EXPECT_EQ(ReadFileBytes(k.name), k.normal);
  EXPECT_FALSE(testing::FileExists(k.journal));
  EXPECT_FALSE(testing::FileExists(link + ".journal"));
}

// SIGTERM (a user's kill, a shutdown) while the backup or the journal is
// being written ends the run at once and removes the file being written,
// so that nothing is left under a backup's or a journal's name, nor a
// partial one; during the file's write it is held off until the file is
// whole and durable and its journal gone.
TEST(InterruptedWriteTest, AnEndingSignalLeavesNoPartialFile) {
  const struct {
    const char* fault;
    bool converted;
  } cases[] = {
      {"term@100/backup", false},
      {"term@10/journal", false},
      {"term@10/data", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TempDir dir;
    const Bytes before = DemoBytes("radio.B80");
    const std::string normal_name = dir.Write("normal.B80", before);
    ASSERT_EQ(RunPiped({"--no-backup", normal_name}, "").status, 0);
    const std::string name = dir.Write("radio.B80", before);
    const Finished ended = RunLaunch(Launch{.arguments = {name},
                                            .program = RFRETUNE_FAULT_BINARY,
                                            .environment = {std::string("RFRETUNE_FAULT=") +
                                                            c.fault}},
                                     "");
    EXPECT_EQ(ended.signal, SIGTERM) << ended.errors;
    EXPECT_EQ(ReadFileBytes(name), c.converted ? ReadFileBytes(normal_name) : before);
    EXPECT_EQ(testing::PartialFilesIn(dir.Path()), std::vector<std::string>{});
    EXPECT_FALSE(testing::FileExists(JournalNameOf(name)));
    if (std::string(c.fault).find("backup") != std::string::npos) {
      EXPECT_FALSE(testing::FileExists(name + ".bak"));
    } else {
      EXPECT_EQ(ReadFileBytes(name + ".bak"), before);
    }
  }
}

// A folder its file system cannot sync, or that cannot be read, costs no
// backup and no change: the run goes on and says what may not survive.
TEST(InterruptedWriteTest, AFolderThatCannotBeSyncedIsAWarning) {
  TempDir dir;
  const std::string name = dir.Write("radio.910", DemoBytes("radio.910"));
  const Finished done = RunLaunch(Launch{.arguments = {name},
                                         .program = RFRETUNE_FAULT_BINARY,
                                         .environment = {"RFRETUNE_FAULT=nosync/folder"}},
                                  "");
  EXPECT_EQ(done.status, 0);
  const std::string warning = "Warning: the folder " + dir.Path() +
                              " could not be synced: Invalid argument; the ";
  EXPECT_EQ(done.errors, warning + "backup's name may not survive a power cut\r\n" +
                             "Original saved as " + name + ".bak\r\n" + warning +
                             "journal's name may not survive a power cut\r\n");
  EXPECT_EQ(ReadFileBytes(name + ".bak"), DemoBytes("radio.910"));
  EXPECT_NE(ReadFileBytes(name), DemoBytes("radio.910"));
}
#endif  // !defined(_WIN32)

TEST(InterruptedWriteTest, WhenEveryBackupNameIsTakenTheRunSaysSo) {
  TempDir dir;
  const Bytes before = DemoBytes("radio.B80");
  const std::string name = dir.Write("radio.B80", before);
  std::ofstream(name + ".bak") << "taken";
  for (int number = 1; number <= 9999; ++number) {
    std::ofstream(name + "." + std::to_string(number) + ".bak") << "taken";
  }
  const Finished refused = RunPiped({name}, "");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "Cannot save a backup of " + name + ": every name from " + name +
                                ".bak to " + name + ".9999.bak is taken\r\n");
  EXPECT_EQ(ReadFileBytes(name), before);
  EXPECT_EQ(testing::PartialFilesIn(dir.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace rfretune
