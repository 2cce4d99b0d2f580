// A run killed at any moment of its write, as SIGKILL, the system running
// out of memory or a power cut would stop it: the fault program dies after
// the N-th byte it writes to the backup, the journal or the file, or just
// after its N-th sync. Whatever the moment, a listing then shows the file
// either as it was or as the finished run leaves it, and the next run
// leaves it exactly as a run that was never interrupted, with the original
// in NAME.bak; no third state, no partial file, no journal is left.
#include <gtest/gtest.h>

#include <cstdio>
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

struct Interrupted {
  const char* demo;
  std::vector<std::string> options;
  const char* target;  // the file whose bytes are counted
  int last;            // kills after 0 .. last bytes of it (or syncs)
  int step = 1;
};

// The file is killed after every byte of its write; the backup and the
// journal, whose bytes all stand in the same place, at every seventh (every
// 61st under Wine, where each run costs far more).
#if defined(_WIN32)
constexpr int kStep = 61;
#else
constexpr int kStep = 7;
#endif

TEST(InterruptedWriteTest, NextRunLeavesTheFileAsAnUninterruptedRun) {
  // radio.B80: a backup of 478 bytes, a journal of 256 and a write of 72;
  // radio.910 without a backup: a journal of 686 bytes, a write of 251;
  // and each of their syncs.
  const Interrupted cases[] = {
      {"radio.B80", {}, "backup", 478, kStep},
      {"radio.B80", {}, "journal", 256, kStep},
      {"radio.B80", {}, "data", 72},
      {"radio.B80", {}, "sync", 6},
      {"radio.910", {"--no-backup"}, "journal", 686, kStep},
      {"radio.910", {"--no-backup"}, "data", 251},
      {"radio.910", {"--no-backup"}, "sync", 3},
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
      const Finished listed = RunPiped({"--list", name}, "");
      EXPECT_EQ(listed.status, 0) << listed.errors;
      // Byte for byte the listing of one of the two files; the ending of the
      // name is the same.
      EXPECT_EQ(listed.output, pending ? listing_after : listing_before);

      const Finished next = RunPiped({"--no-backup", name}, "");
      EXPECT_EQ(next.status, 0) << next.errors;
      EXPECT_EQ(ReadFileBytes(name), normal);
      const bool finished = next.errors.find("Finished an interrupted change to " + name + "\n") !=
                            std::string::npos;
      EXPECT_TRUE(!finished || pending) << next.errors;
      EXPECT_FALSE(testing::FileExists(journal));
      EXPECT_FALSE(testing::FileExists(journal + ".partial"));
      EXPECT_FALSE(testing::FileExists(name + ".bak.partial"));
      if (c.options.empty() && testing::FileExists(name + ".bak")) {
        EXPECT_EQ(ReadFileBytes(name + ".bak"), before);
      }
      std::remove((name + ".bak").c_str());
    }
  }
}

}  // namespace
}  // namespace rfretune
