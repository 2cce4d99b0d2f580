// The built program in hostile surroundings: standard streams closed or
// failing, a second run on the same file, another program changing the
// file under the editor, a disk that fails to read or write, memory running
// out, a signal that ends it. Whatever happens, the data file ends either exactly as it was or
// exactly as a normal run leaves it, and the exit status and the message on
// standard error tell which.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include "io/wide_text.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/journal.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::FileHolder;
using testing::Finished;
using testing::Launch;
using testing::PipedProgram;
using testing::ReadFileBytes;
using testing::Replace;
using testing::RunLaunch;
using testing::RunPiped;
using testing::Stream;
using testing::TempDir;

constexpr const char* kEditOnce = "E\n1\n1\n920.1\n0\n";

// The file as a normal run with these answers leaves it.
Bytes AfterNormalRun(const TempDir& dir, const std::string& demo, const std::string& answers) {
  const std::string name = dir.Write("normal-run." + demo, DemoBytes(demo));
  EXPECT_EQ(RunPiped({name}, answers).status, 0) << demo;
  return ReadFileBytes(name);
}

enum class FileAfter { kAsBefore, kAsNormalRun, kWritten };

struct Hostile {
  const char* what;
  const char* demo;
  std::string answers;
  Launch launch;  // the options are filled in, then the file's name
  int status;
  // The whole of standard error, its lines ended with "\n" here for CR LF;
  // NAME stands for the file. A backup is expected beside the file exactly
  // when this names one.
  std::string message;
  FileAfter file;
  std::vector<std::string> options = {};
  bool late_input = false;  // answers sent only after the program waits
  bool locked = false;      // another run holds the file
};

std::vector<Hostile> HostileCases() {
  auto with = [](Stream in, Stream out, Stream err) {
    return Launch{.in = in, .out = out, .err = err};
  };
  auto faulty = [](const char* fault) {
    return Launch{.program = RFRETUNE_FAULT_BINARY,
                  .environment = {std::string("RFRETUNE_FAULT=") + fault}};
  };
  const Stream pipe = Stream::kPipe;
  const std::string saved = "Original saved as NAME.bak\n";
  const std::string not_changed = "; file NAME was not changed\n";
  const std::string partly = "; the file may now be partly converted";
  const std::string journal_kept = "; the next run finishes the change from JOURNAL";
  const std::vector<std::string> no_backup = {"--no-backup"};
  const std::string io = testing::IoErrorText();
  return {
      // A closed stream is reopened on /dev/null: closed input has ended, so
      // the mode question takes the batch; closed output is not an error.
      {"closed stdin", "radio.910", "", with(Stream::kClosed, pipe, pipe), 0, saved,
       FileAfter::kAsNormalRun},
      {"closed stdout, editor", "radio.910", kEditOnce, with(pipe, Stream::kClosed, pipe), 0, saved,
       FileAfter::kAsNormalRun},
      {"closed stderr", "kpg49d.dat", "", with(pipe, pipe, Stream::kClosed), 0, "",
       FileAfter::kAsNormalRun},
      {"full stdout", "radio.900", "", with(pipe, Stream::kFull, pipe), 1,
       "Cannot write to standard output: No space left on device" + not_changed,
       FileAfter::kAsBefore},
      {"stdout pipe closed by its reader", "radio.810", "", with(pipe, Stream::kBrokenPipe, pipe),
       1, "Cannot write to standard output: " + testing::BrokenPipeText() + not_changed,
       FileAfter::kAsBefore},
      {"non-blocking stdin, answers late",
       "radio.910",
       kEditOnce,
       with(Stream::kNonBlockingPipe, pipe, pipe),
       0,
       saved,
       FileAfter::kAsNormalRun,
       {},
       /*late_input=*/true},
      {"file held by another run",
       "radio.F80",
       "",
       Launch{},
       1,
       "File NAME is in use by another program\n",
       FileAfter::kAsBefore,
       {},
       false,
       /*locked=*/true},
      {"unreadable header", "kpg49d.dat", "", faulty("read@0"), 1,
       "Cannot read file NAME: " + io + "\n", FileAfter::kAsBefore},
      {"unreadable bytes inside", "radio.900", "", faulty("read@2048"), 1,
       "Cannot read file NAME: " + io + "\n", FileAfter::kAsBefore},
      {"backup cannot be written", "radio.B80", "", faulty("write@0/backup"), 1,
       "Cannot save a backup of NAME: " + io + "\n", FileAfter::kAsBefore},
      {"backup cannot be made durable", "radio.910", "", faulty("sync/backup"), 1,
       "Cannot save a backup of NAME: " + io + "\n", FileAfter::kAsBefore},
      {"backup's folder cannot be synced", "radio.910", "", faulty("sync/folder"), 1,
       "Cannot save a backup of NAME: the folder FOLDER could not be synced: " + io + "\n",
       FileAfter::kAsBefore},
      {"journal cannot be written", "radio.B80", "", faulty("write@0/journal"), 1,
       saved + "Cannot create the journal JOURNAL: " + io + "; NAME was not changed" +
           "; the original is saved in NAME.bak\n",
       FileAfter::kAsBefore},
      {"journal cannot be made durable", "kpg49d.dat", "", faulty("sync/journal"), 1,
       "Cannot create the journal JOURNAL: " + io + "; NAME was not changed\n",
       FileAfter::kAsBefore, no_backup},
      {"journal's folder cannot be synced", "radio.900", "", faulty("sync/folder"), 1,
       "Cannot create the journal JOURNAL: " + io + "; NAME was not changed\n",
       FileAfter::kAsBefore, no_backup},
      {"write fails after the backup", "kpg35d.dat", "", faulty("write@0/data"), 1,
       saved + "Cannot write to file NAME: " + io + partly + journal_kept +
           "; the original is saved in NAME.bak\n",
       FileAfter::kAsBefore},
      {"write fails at once, no backup", "radio.B80", "", faulty("write@0/data"), 1,
       "Cannot write to file NAME: " + io + partly + journal_kept + "\n", FileAfter::kAsBefore,
       no_backup},
      {"write fails part-way, no backup", "kpg35d.dat", "", faulty("write@1/data"), 1,
       "Cannot write to file NAME: " + io + partly + journal_kept + "\n", FileAfter::kWritten,
       no_backup},
      {"sync fails, no backup", "radio.910", "", faulty("sync/data"), 1,
       "Cannot write to file NAME: " + io + partly + journal_kept + "\n",
       FileAfter::kAsNormalRun, no_backup},
      {"memory runs out", "radio.910", "", faulty("alloc"), 1, "Out of memory\n",
       FileAfter::kAsBefore},
  };
}

TEST(HostileEnvironmentTest, FileEndsAsItWasOrAsANormalRunLeavesIt) {
  for (Hostile c : HostileCases()) {
    SCOPED_TRACE(c.what);
    std::string why;
    if (!testing::StreamAvailable(c.launch.in, why) ||
        !testing::StreamAvailable(c.launch.out, why) ||
        !testing::StreamAvailable(c.launch.err, why)) {
      std::cout << "Not run here, case \"" << c.what << "\": " << why << "\n";
      continue;
    }
#if defined(_WIN32)
    if (c.launch.environment.size() == 1 &&
        c.launch.environment[0].find("/folder") != std::string::npos) {
      std::cout << "Not run here, case \"" << c.what
                << "\": Windows syncs no folder; it records a new name as the file is created\n";
      continue;
    }
#endif
    TempDir dir;
    const Bytes before = DemoBytes(c.demo);
    const Bytes normal = AfterNormalRun(dir, c.demo, c.answers);
    const std::string name = dir.Write(c.demo, before);
    const std::string journal = JournalNameOf(name);
    c.launch.arguments = c.options;
    c.launch.arguments.push_back(name);

    std::optional<FileHolder> holder;
    if (c.locked) {
      holder.emplace(name);
      ASSERT_TRUE(holder->Holds());
    }
    Finished done;
    if (c.late_input) {
      PipedProgram program(c.launch);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      program.Send(c.answers);
      done = program.End();
    } else {
      done = RunLaunch(c.launch, c.answers);
    }
    holder.reset();

    EXPECT_EQ(done.signal, 0);
    EXPECT_EQ(done.status, c.status);
    if (c.launch.err != Stream::kClosed) {
      EXPECT_EQ(done.errors,
                Replace(Replace(Replace(Replace(c.message, "JOURNAL", journal), "NAME", name),
                                "FOLDER", dir.Path()),
                        "\n", "\r\n"));
      // A backup exists exactly when one was named, and holds the original.
      const bool named = c.message.find("Original saved as") != std::string::npos;
      EXPECT_EQ(testing::FileExists(name + ".bak"), named);
      if (named) {
        EXPECT_EQ(ReadFileBytes(name + ".bak"), before);
      }
    }
    // A journal is left exactly when a write of the file failed after it
    // was made durable, and the next run finishes the change from it; no
    // partial journal or backup is ever left.
    const bool journal_left = c.message.find("the next run finishes") != std::string::npos;
    EXPECT_EQ(testing::FileExists(journal), journal_left);
    EXPECT_EQ(testing::PartialFilesIn(dir.Path()), std::vector<std::string>{});
    const Bytes after = ReadFileBytes(name);
    if (journal_left) {
      const Finished next = RunPiped({"--no-backup", name}, c.answers);
      EXPECT_EQ(next.status, 0) << next.errors;
      EXPECT_EQ(ReadFileBytes(name), normal);
      EXPECT_FALSE(testing::FileExists(journal));
    }
    switch (c.file) {
      case FileAfter::kAsBefore:
        EXPECT_EQ(after, before);
        break;
      case FileAfter::kAsNormalRun:
        EXPECT_EQ(after, normal);
        break;
      case FileAfter::kWritten:
        EXPECT_EQ(after.size(), before.size());
        EXPECT_NE(after, before);
        break;
    }
    // Nothing may claim a conversion that did not happen.
    if (c.status != 0 && c.file == FileAfter::kAsBefore) {
      EXPECT_EQ(done.output.find("Complete"), std::string::npos) << done.output;
      EXPECT_EQ(done.output.find("not supported"), std::string::npos) << done.output;
    }
  }
}

#if defined(_WIN32)
TEST(HostileEnvironmentTest, EditorWritesOnlyIntoTheFileItShowed) {
  GTEST_SKIP() << "on Windows no other program can replace, shorten or change the file while "
                  "the editor holds it: OtherProgramsCannotWriteTheFileTheEditorHolds";
}

// The editor holds the file shared for reading only: another program may
// read it, but neither write, shorten nor replace it, and the editor's
// edits go on into the file it showed.
TEST(HostileEnvironmentTest, OtherProgramsCannotWriteTheFileTheEditorHolds) {
  TempDir dir;
  const Bytes demo = DemoBytes("radio.910");
  const std::string name = dir.Write("radio.910", demo);
  const std::wstring wide = WideFromUtf8(name);
  PipedProgram program(Launch{.arguments = {name}});
  program.Send("E\n1\n1\n920.1\n");
  ASSERT_TRUE(program.WaitForOutput("920.1000 Mhz"));
  const Bytes first_edit = ReadFileBytes(name);
  EXPECT_NE(first_edit, demo);

  const HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "another program may read the file";
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  const HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another program opened the file to write";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  const std::string other = dir.Write("radio.910.new", Bytes(640, 'U'));
  EXPECT_FALSE(MoveFileExW(WideFromUtf8(other).c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "another program replaced the file";
  EXPECT_EQ(ReadFileBytes(name), first_edit);

  program.Send("1\n1\n921\n0\n0\n");
  const Finished done = program.End();
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.errors, "Original saved as " + name + ".bak\r\n");
  EXPECT_NE(ReadFileBytes(name), first_edit);
}
#else
TEST(HostileEnvironmentTest, EditorWritesOnlyIntoTheFileItShowed) {
  // Another program acts between two accepted edits; the first edit stays,
  // the second is not written anywhere, and the file keeps what the other
  // program left.
  const struct {
    const char* what;
    const char* verb;
    void (*act)(const std::string& name);
  } cases[] = {
      {"replaced", "replaced",
       [](const std::string& name) {
         const std::string other = name + ".new";
         std::ofstream(other, std::ios::binary) << std::string(640, 'U');
         ASSERT_EQ(rename(other.c_str(), name.c_str()), 0);
       }},
      {"shortened", "shortened",
       [](const std::string& name) { ASSERT_EQ(truncate(name.c_str(), 100), 0); }},
      {"changed", "changed",
       [](const std::string& name) {
         const int fd = open(name.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(pwrite(fd, "\x07", 1, 600), 1);
         // Changed within the same clock tick as the program's own write,
         // the time alone could not tell; the other program's time is its own.
         const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         futimens(fd, times);
         close(fd);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes demo = DemoBytes("radio.910");
    const std::string name = dir.Write("radio.910", demo);
    PipedProgram program(Launch{.arguments = {name}});
    program.Send("E\n1\n1\n920.1\n");
    // The screen after the edit shows it read back: the write is done.
    ASSERT_TRUE(program.WaitForOutput("920.1000 Mhz"));
    const Bytes first_edit = ReadFileBytes(name);
    c.act(name);
    const Bytes left = ReadFileBytes(name);
    program.Send("1\n1\n921\n0\n0\n");
    const Finished done = program.End();
    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.errors, "Original saved as " + name + ".bak\r\nFile " + name + " was " + c.verb +
                               " by another program: the last edit was not saved; the edits "
                               "before it are in the file; the original is saved in " +
                               name + ".bak\r\n");
    EXPECT_EQ(ReadFileBytes(name), left);
    EXPECT_EQ(done.output.find("Processing Complete"), std::string::npos);
    if (std::string(c.what) == "changed") {
      Bytes expected = first_edit;
      expected[600] = 0x07;
      EXPECT_EQ(left, expected);
    }
  }
}

#endif  // defined(_WIN32)

TEST(HostileEnvironmentTest, ConcurrentBatchRunsLeaveTheNormallyConvertedFile) {
  TempDir dir;
  const Bytes normal = AfterNormalRun(dir, "kpg49d.dat", "");
  const std::string name = dir.Path() + "/kpg49d.dat";
  for (int round = 0; round < 25; ++round) {
    dir.Write("kpg49d.dat", DemoBytes("kpg49d.dat"));
    std::vector<std::thread> runs;
    std::vector<Finished> results(4);
    for (Finished& result : results) {
      runs.emplace_back([&] { result = RunPiped({name}, ""); });
    }
    for (std::thread& run : runs) run.join();
    for (const Finished& result : results) {
      // Each either ran or was refused at once, untouched.
      if (result.status != 0) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, "File " + name + " is in use by another program\r\n");
      }
    }
    ASSERT_EQ(ReadFileBytes(name), normal) << "round " << round;
  }
}

#if defined(_WIN32)
TEST(HostileEnvironmentTest, NamingAFifoLeavesItsUsersWaiting) {
  GTEST_SKIP() << "Windows has no FIFOs in its file system: NamingADeviceOpensNothing";
}

// Reserved device names, in any folder and with any ending, name no file:
// the run refuses them by name, before opening anything. The reason is the
// one only the refusal by name gives: a device that was opened and then
// refused by its file type, or whose open failed, would say something else.
TEST(HostileEnvironmentTest, NamingADeviceOpensNothing) {
  TempDir dir;
  for (const std::string name :
       {"CON.910", "NUL.DAT", "nul.dat", "COM1.900", "AUX.810", "LPT1.B80", "PRN.F80"}) {
    for (const std::string& where : {name, dir.Path() + "/" + name}) {
      const Finished done = RunPiped({where}, "");
      EXPECT_EQ(done.status, 1) << where;
      EXPECT_EQ(done.errors, "Cannot open file " + where + ": Names a device, not a file\r\n");
      EXPECT_EQ(done.output.find("Complete"), std::string::npos) << where;
    }
  }
}
#else
TEST(HostileEnvironmentTest, NamingAFifoLeavesItsUsersWaiting) {
  TempDir dir;
  const std::string fifo = dir.Path() + "/pipe.910";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader blocked in its open would be released by any writer's open.
  const pid_t reader = fork();
  if (reader == 0) {
    const int fd = open(fifo.c_str(), O_RDONLY);
    _exit(fd >= 0 ? 0 : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Finished done = RunPiped({fifo}, "");
  EXPECT_EQ(done.status, 1);
  EXPECT_EQ(done.errors, "Cannot open file " + fifo + ": Not a regular file\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waitpid(reader, nullptr, WNOHANG), 0) << "the reader was released";
  // Release it now.
  const int writer = open(fifo.c_str(), O_WRONLY);
  close(writer);
  waitpid(reader, nullptr, 0);
}
#endif  // defined(_WIN32)

#if !defined(_WIN32)
// The order in which a run makes its bytes durable, as the data file calls
// of the fault program tell it: the backup whole and synced under its
// partial name, then its folder (which holds its new name), before
// anything else; then, for every write of the file, the journal whole and
// synced under its partial name, and its folder; then every changed byte
// of the file in one write, with the ending signals held off, and one
// sync; then the journal made spent (its header overwritten) and synced
// before it is removed, and its folder synced. Each accepted edit of the
// editor is written the same way.
TEST(HostileEnvironmentTest, BytesAreMadeDurableInTheOrderThatKeepsTheOriginal) {
  const struct {
    const char* what;
    const char* demo;
    std::vector<std::string> options;
    std::string answers;
    int edits;  // writes of the file: 1 for a batch, one per accepted edit
  } cases[] = {
      {"batch with backup", "radio.910", {}, "", 1},
      {"batch without backup", "kpg35d.dat", {"--no-backup"}, "", 1},
      {"batch of a code file", "radio.900", {}, "", 1},
      {"editor, two edits", "radio.910", {}, "E\n1\n1\n920.1\n1\n1\n921\n0\n0\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(dir.Path().c_str(), resolved), nullptr);
    const std::string folder = resolved;
    const Bytes before = DemoBytes(c.demo);
    const std::string name = dir.Write(c.demo, before);
    const std::string trace = dir.Path() + "/trace";
    Launch launch{.arguments = c.options,
                  .program = RFRETUNE_FAULT_BINARY,
                  .environment = {"RFRETUNE_TRACE=" + trace}};
    launch.arguments.push_back(name);
    const Finished done = RunLaunch(launch, c.answers);
    ASSERT_EQ(done.status, 0) << done.errors;
    const Bytes after = ReadFileBytes(name);

    std::vector<std::string> seen;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
      line = Replace(line, folder + "/" + c.demo, "NAME");
      line = Replace(line, folder, "FOLDER");
      // What the backup and the journal hold is checked elsewhere; here
      // only that each is written whole before it is synced.
      // The partial names' random part is left out.
      for (const std::string stem : {"NAME.bak.", "NAME.journal."}) {
        const std::size_t random = line.find(stem);
        const std::size_t end = line.find(".partial", random);
        if (random != std::string::npos && end != std::string::npos) {
          line.erase(random + stem.size(), end + 1 - random - stem.size());
        }
      }
      if (line.rfind("write NAME.bak.partial ", 0) == 0 ||
          line.rfind("write NAME.journal.partial ", 0) == 0) {
        line = line.substr(0, line.find(".partial ") + 8);
      }
      seen.push_back(line);
    }
    std::vector<std::string> expected;
    if (c.options.empty()) {
      expected = {"write NAME.bak.partial", "sync NAME.bak.partial", "sync FOLDER"};
    }
    const std::vector<std::string> journal = {"write NAME.journal.partial",
                                              "sync NAME.journal.partial", "sync FOLDER"};
    const std::vector<std::string> spent = {"write NAME.journal 0 19 held", "sync NAME.journal",
                                            "sync FOLDER"};
    if (c.edits == 1) {
      // One write, from the first changed byte to the last.
      std::size_t first = 0;
      while (first < before.size() && before[first] == after[first]) ++first;
      std::size_t last = before.size();
      while (last > first && before[last - 1] == after[last - 1]) --last;
      ASSERT_LT(first, last) << "the run changed nothing";
      expected.insert(expected.end(), journal.begin(), journal.end());
      expected.push_back("write NAME " + std::to_string(first) + " " +
                         std::to_string(last - first) + " held");
      expected.push_back("sync NAME");
      expected.insert(expected.end(), spent.begin(), spent.end());
      EXPECT_EQ(seen, expected);
    } else {
      // Every edit: its journal, then one write with the signals held, then
      // its sync.
      const std::size_t each = journal.size() + 2 + spent.size();
      ASSERT_EQ(seen.size(), expected.size() + each * static_cast<std::size_t>(c.edits));
      EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected);
      for (std::size_t at = expected.size(); at < seen.size(); at += each) {
        EXPECT_EQ(std::vector<std::string>(seen.begin() + at, seen.begin() + at + 3), journal);
        EXPECT_EQ(seen[at + 3].rfind("write NAME ", 0), 0u) << seen[at + 3];
        EXPECT_EQ(seen[at + 3].substr(seen[at + 3].rfind(' ')), " held") << seen[at + 3];
        EXPECT_EQ(seen[at + 4], "sync NAME");
        EXPECT_EQ(std::vector<std::string>(seen.begin() + at + 5, seen.begin() + at + 8), spent);
      }
    }
  }
}
#endif  // !defined(_WIN32)

#if defined(_WIN32)
TEST(HostileEnvironmentTest, RegisteredFileIsRemovedByAnEndingSignal) {
  GTEST_SKIP() << "Windows has no signals; its console control events cannot be sent to a "
                  "program that Wine runs on pipes";
}
TEST(HostileEnvironmentTest, OutsideSignalsWaitWhileHeldAndFaultsDoNot) {
  GTEST_SKIP() << "Windows has no signals; its console control events cannot be sent to a "
                  "program that Wine runs on pipes";
}
#else
// The sanitizers take the fault signals for themselves, so a case that
// sends one runs only in the other builds.
bool RunsInThisBuild(const char* what, bool sends_a_fault_signal) {
#if defined(RFRETUNE_SANITIZE)
  if (sends_a_fault_signal) {
    std::cout << "Not run in a sanitizer build, case \"" << what
              << "\": the sanitizer takes the fault signals\n";
    return false;
  }
#else
  (void)what;
  (void)sends_a_fault_signal;
#endif
  return true;
}

// The program's start (rfretune_signal_program starts as rfretune does)
// puts the handlers in place in every mode, here with no terminal at all.
TEST(HostileEnvironmentTest, RegisteredFileIsRemovedByAnEndingSignal) {
  const struct {
    const char* what;
    int signal;
    bool unregistered_first;
    bool fault = false;
  } cases[] = {
      {"SIGTERM while registered", SIGTERM, false},
      {"SIGTERM after unregistering", SIGTERM, true},
      {"SIGINT while registered", SIGINT, false},
      {"SIGRTMIN+3 while registered", SIGRTMIN + 3, false},
      {"SIGBUS while registered", SIGBUS, false, /*fault=*/true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!RunsInThisBuild(c.what, c.fault)) continue;
    TempDir dir;
    const std::string name = dir.Write("radio.910.tmp", Bytes(16, 0x55));
    PipedProgram program(Launch{.program = RFRETUNE_SIGNAL_BINARY});
    program.Send("register " + name + "\n");
    ASSERT_TRUE(program.WaitForOutput("registered\n"));
    if (c.unregistered_first) {
      program.Send("unregister\n");
      ASSERT_TRUE(program.WaitForOutput("unregistered\n"));
    }
    program.Signal(c.signal);
    const Finished done = program.End();
    EXPECT_EQ(done.signal, c.signal);
    EXPECT_EQ(testing::FileExists(name), c.unregistered_first);
  }
}

TEST(HostileEnvironmentTest, OutsideSignalsWaitWhileHeldAndFaultsDoNot) {
  const struct {
    const char* what;
    int signal;
    bool held_off;
  } cases[] = {
      {"SIGTERM", SIGTERM, true}, {"SIGPWR", SIGPWR, true},     {"SIGSTKFLT", SIGSTKFLT, true},
      {"SIGIO", SIGIO, true},     {"SIGRTMIN", SIGRTMIN, true}, {"SIGRTMAX", SIGRTMAX, true},
      {"SIGBUS", SIGBUS, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!RunsInThisBuild(c.what, !c.held_off)) continue;
    TempDir dir;
    const std::string name = dir.Write("radio.910.tmp", Bytes(16, 0x55));
    PipedProgram program(Launch{.program = RFRETUNE_SIGNAL_BINARY});
    program.Send("register " + name + "\nhold\n");
    ASSERT_TRUE(program.WaitForOutput("held\n"));
    program.Signal(c.signal);
    program.Send("ping\n");
    if (c.held_off) {
      ASSERT_TRUE(program.WaitForOutput("pong\n"));
      EXPECT_TRUE(testing::FileExists(name));
      program.Send("release\n");
    }
    const Finished done = program.End();
    EXPECT_EQ(done.signal, c.signal);
    EXPECT_EQ(done.output.find(c.held_off ? "released" : "pong"), std::string::npos) << done.output;
    EXPECT_FALSE(testing::FileExists(name));
  }
}
#endif  // defined(_WIN32)

TEST(HostileEnvironmentTest, ControlBytesInANameAreShownEscaped) {
  TempDir dir;
  const std::string name = dir.Path() + "/\x1b[2J\x07gone.910";
  const Finished done = RunPiped({name}, "");
  EXPECT_EQ(done.status, 1);
#if defined(_WIN32)
  // Windows refuses control characters in a name; Wine may look for it.
  const std::string shown = dir.Path() + "/\\x1b[2J\\x07gone.910";
  EXPECT_TRUE(done.errors == "File " + shown + " not found\r\n" ||
              done.errors.rfind("Cannot open file " + shown + ": ", 0) == 0)
      << done.errors;
  EXPECT_EQ(done.errors.find_first_of("\x1b\x07"), std::string::npos);
#else
  EXPECT_EQ(done.errors, "File " + dir.Path() + "/\\x1b[2J\\x07gone.910 not found\r\n");
#endif
}

}  // namespace
}  // namespace rfretune
