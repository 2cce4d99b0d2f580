// End-to-end runs of the built program: through pipes, and through a
// pseudo-terminal that types with the editing keys and interrupts.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::FileExists;
using testing::Finished;
using testing::RunPiped;
using testing::TempDir;

TEST(ProgramTest, PipedRunWithoutAnswersEndsQuietly) {
  const Finished run = RunPiped({}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("\x1b[2J"), std::string::npos);  // no clear sequence into a pipe
  EXPECT_EQ(run.output.rfind("     RFRETUNE", 0), 0u);
  EXPECT_EQ(run.output.find("? "), std::string::npos);
  EXPECT_EQ(run.output.substr(run.output.size() - 4), "\r\n\r\n");
}

TEST(ProgramTest, PipedNameAndMissingFile) {
  const Finished unknown = RunPiped({}, "c:\\kpg\\radio.txt\n");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("\r\nFile C:\\KPG\\RADIO.TXT not found\r\n"), std::string::npos);

  TempDir dir;
  const std::string name = dir.Path() + "/gone.910";
  const Finished missing = RunPiped({name}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "File " + name + " not found\r\n");
  EXPECT_FALSE(FileExists(name));
}

#if !defined(_WIN32)
// A Linux name may hold any byte but "/" and NUL. Bytes that are not UTF-8
// (a name from a Latin-1 system) still name the file, and every message
// shows them as \xhh, never raw, whatever the terminal would make of them.
// (On Windows such a name is read in the console's code page instead:
// WindowsNamesTest.)
TEST(ProgramTest, NameBytesThatAreNotUtf8AreShownEscapedInEveryMessage) {
  TempDir dir;
  const std::string raw = dir.Path() + "/radio\xE9.900";
  const std::string shown = dir.Path() + "/radio\\xe9.900";
  dir.Write("radio\xE9.900", testing::DemoBytes("radio.900"));
  const Finished found = RunPiped({raw}, "");
  EXPECT_EQ(found.status, 0);
  EXPECT_NE(found.errors.find("Original saved as " + shown + ".bak"), std::string::npos)
      << found.errors;
  EXPECT_TRUE(FileExists(raw + ".bak"));

  const Finished missing = RunPiped({}, dir.Path() + "/gone\xC3\xA9\xE9\x80.910\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("File " + dir.Path() + "/gone\xC3\xA9\\xe9\\x80.910 not found"),
            std::string::npos)
      << missing.errors;

  const Finished unknown = RunPiped({}, "c:\\kpg\\radio\xFF.txt\n");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("File C:\\KPG\\RADIO\\xff.TXT not found"), std::string::npos)
      << unknown.output;

  for (const Finished* run : {&found, &missing, &unknown}) {
    for (const std::string* text : {&run->output, &run->errors}) {
      EXPECT_EQ(text->find_first_of("\xE9\x80\xFF"), std::string::npos) << *text;
    }
  }
}
#endif

#if defined(_WIN32)
// Each of the pseudo-terminal tests by name, so that a Windows run reports
// every one of them as skipped, and why.
constexpr const char* kNoPseudoTerminal =
    "a pseudo-terminal and its signals are Linux things; on Windows the console's key decoding "
    "has its own tests (ConsoleKeysTest), and the console itself is checked by hand";
TEST(ProgramTerminalTest, EditingKeysShapeTheTypedName) { GTEST_SKIP() << kNoPseudoTerminal; }
TEST(ProgramTerminalTest, KeysTypedRightAfterEscAreKept) { GTEST_SKIP() << kNoPseudoTerminal; }
TEST(ProgramTerminalTest, TabInsertsBlanksToTheNextMultipleOfEight) {
  GTEST_SKIP() << kNoPseudoTerminal;
}
TEST(ProgramTerminalTest, EndOfInputAtTheNameQuestionEndsTheRun) {
  GTEST_SKIP() << kNoPseudoTerminal;
}
TEST(ProgramTerminalTest, EveryEndingSignalLeavesTheTerminalAsItWas) {
  GTEST_SKIP() << kNoPseudoTerminal;
}
TEST(ProgramTerminalTest, KeysTypedLateOnANonBlockingTerminalAreWaitedFor) {
  GTEST_SKIP() << kNoPseudoTerminal;
}
TEST(ProgramTerminalTest, BackupNameIsSaidAgainUnderTheEditorsLastLines) {
  GTEST_SKIP() << kNoPseudoTerminal;
}
TEST(ProgramTerminalTest, EveryWayOutKeepsTheTerminalAndTheAcceptedEdits) {
  GTEST_SKIP() << kNoPseudoTerminal;
}
#else
using testing::PtyProgram;

constexpr const char* kNameQuestion = "[name.ext]? ";

TEST(ProgramTerminalTest, EditingKeysShapeTheTypedName) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitFor(kNameQuestion));
  program.Type("junk");
  program.Type("\x1b");  // Esc erases the line
  program.Type("adio.tx");
  program.Type("\x1b[H");  // Home
  program.Type("r");
  program.Type("\x1b[F");        // End
  program.Type("tq\x7f");        // Backspace
  program.Type("\x1b[D\x1b[D");  // Left twice
  program.Type("\x1b[3~");       // Delete removes the x under the cursor
  program.Type("x");
  program.Type("\x1b[C\x1b[C");  // Right twice, to the end
  program.Type("\x1b[3~");       // Delete at the end only beeps
  program.Type("\r");
  ASSERT_TRUE(program.WaitFor(" not found"));
  const Finished done = program.End();
  EXPECT_NE(done.output.find("\nFile RADIO.TXT not found\r"), std::string::npos) << done.output;
  EXPECT_EQ(done.status, 1);
  EXPECT_TRUE(program.SettingsAsBefore());
}

TEST(ProgramTerminalTest, KeysTypedRightAfterEscAreKept) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitFor(kNameQuestion));
  program.Type("junk\x1bradio.txt\r");  // all at once, as a paste arrives
  ASSERT_TRUE(program.WaitFor(" not found"));
  EXPECT_NE(program.End().output.find("\nFile RADIO.TXT not found"), std::string::npos);
}

TEST(ProgramTerminalTest, TabInsertsBlanksToTheNextMultipleOfEight) {
  PtyProgram program({});
  ASSERT_TRUE(program.WaitFor(kNameQuestion));
  program.Type("ab\tc\r");
  ASSERT_TRUE(program.WaitFor(" not found"));
  EXPECT_NE(program.End().output.find("File AB      C not found"), std::string::npos);
}

TEST(ProgramTerminalTest, EndOfInputAtTheNameQuestionEndsTheRun) {
  // Typed once the program has started printing, maybe before the question
  // is on the screen: the key is the program's, not the terminal's.
  const struct {
    const char* when;
    const char* wait_for;
  } moments[] = {{"at the question", kNameQuestion}, {"before the question", "RFRETUNE"}};
  for (const auto& moment : moments) {
    PtyProgram program({});
    ASSERT_TRUE(program.WaitFor(moment.wait_for)) << moment.when;
    program.Type("\x04");
    const Finished done = program.End();
    EXPECT_EQ(done.status, 0) << moment.when;
    EXPECT_EQ(done.signal, 0) << moment.when;
    EXPECT_TRUE(program.SettingsAsBefore()) << moment.when;
  }
}

TEST(ProgramTerminalTest, EveryEndingSignalLeavesTheTerminalAsItWas) {
  // The real-time signals are numbered only at run time. A fault signal
  // sent from outside takes the path of a fault of the program's own,
  // which in a sanitizer build the sanitizer reports and ends.
  const struct {
    const char* how;
    int signal;
    bool fault = false;
  } cases[] = {{"Ctrl-C", SIGINT},
               {"SIGTERM", SIGTERM},
               {"SIGHUP", SIGHUP},
               {"SIGQUIT", SIGQUIT},
               {"SIGUSR1", SIGUSR1},
               {"SIGUSR2", SIGUSR2},
               {"SIGALRM", SIGALRM},
               {"SIGVTALRM", SIGVTALRM},
               {"SIGPROF", SIGPROF},
               {"SIGXCPU", SIGXCPU},
               {"SIGPWR", SIGPWR},
               {"SIGSTKFLT", SIGSTKFLT},
               {"SIGIO", SIGIO},
               {"SIGRTMIN", SIGRTMIN},
               {"SIGRTMIN+3", SIGRTMIN + 3},
               {"SIGRTMAX", SIGRTMAX},
               {"SIGBUS", SIGBUS, /*fault=*/true}};
  for (const auto& c : cases) {
#if defined(RFRETUNE_SANITIZE)
    if (c.fault) {
      std::cout << "Not run in a sanitizer build, case " << c.how
                << ": the sanitizer takes the fault signals\n";
      continue;
    }
#endif
    PtyProgram program({});
    ASSERT_TRUE(program.WaitFor(kNameQuestion)) << c.how;
    program.Type("half a na");
    ASSERT_TRUE(program.WaitFor("half a na")) << c.how;
    if (c.signal == SIGINT) {
      program.Type("\x03");
    } else {
      program.Signal(c.signal);
    }
    const Finished done = program.End();
    EXPECT_EQ(done.signal, c.signal) << c.how;
    EXPECT_TRUE(program.SettingsAsBefore()) << c.how;
  }
}

TEST(ProgramTerminalTest, KeysTypedLateOnANonBlockingTerminalAreWaitedFor) {
  PtyProgram program({}, /*non_blocking=*/true);
  ASSERT_TRUE(program.WaitFor(kNameQuestion));
  program.Type("radio.txt\r");
  ASSERT_TRUE(program.WaitFor(" not found"));
  const Finished done = program.End();
  EXPECT_NE(done.output.find("File RADIO.TXT not found"), std::string::npos) << done.output;
  EXPECT_EQ(done.status, 1);
  EXPECT_TRUE(program.SettingsAsBefore());
}

// The editor clears the screen after its first write, and with it the line
// that named the backup: the line comes again under the last report. The
// batch clears nothing after it, and says it once.
TEST(ProgramTerminalTest, BackupNameIsSaidAgainUnderTheEditorsLastLines) {
  const struct {
    const char* demo;
    const char* keys;
    bool editor;
  } sessions[] = {{"radio.910", "E\r1\r1\r920.1\r0\r0\r", true},
                  {"kpg49d.dat", "E\r1\r1\rR\r927.125\rQ\r0\r", true},
                  {"radio.910", "\r", false}};
  for (const auto& session : sessions) {
    SCOPED_TRACE(std::string(session.demo) + (session.editor ? ", editor" : ", batch"));
    TempDir dir;
    const std::string name = dir.Write(session.demo, testing::DemoBytes(session.demo));
    PtyProgram program({name});
    program.Type(session.keys);
    const Finished done = program.End();
    EXPECT_EQ(done.status, 0);
    EXPECT_TRUE(FileExists(name + ".bak"));
    const std::string saved = "Original saved as " + name + ".bak\n";
    const std::size_t last_clear = done.output.rfind("\x1b[2J");
    ASSERT_NE(last_clear, std::string::npos);
    std::string last_screen;  // its line ends as "\n"
    for (const char c : done.output.substr(last_clear)) {
      if (c != '\r') last_screen += c;
    }
    const std::size_t said = last_screen.find(saved);
    ASSERT_NE(said, std::string::npos) << last_screen;
    EXPECT_EQ(last_screen.find(saved, said + 1), std::string::npos) << last_screen;
    if (session.editor) {
      EXPECT_NE(done.output.find("Original saved as"), done.output.rfind("Original saved as"));
      const std::size_t report = last_screen.find(" Change(s) made.\n");
      ASSERT_NE(report, std::string::npos) << last_screen;
      EXPECT_EQ(last_screen.substr(report), " Change(s) made.\n" + saved) << last_screen;
    } else {
      EXPECT_EQ(done.output.find("Original saved as"), done.output.rfind("Original saved as"));
    }
  }
}

// Where a question waits, the keys that lead there from the start, and the
// piped answers that leave the file as it must be after a signal there (the
// edits accepted so far) and after end of input (which answers the waiting
// question as empty).
struct StopPoint {
  const char* where;
  const char* demo;  // a file of build/demo
  const char* keys;
  const char* prompt;
  int prompt_times;
  const char* piped_as_signalled;
  const char* piped_as_ended;
};

constexpr StopPoint kStopPoints[] = {
    {"TK-941 mode question", "radio.910", "", "Hit Enter.? ", 1, "E\n0\n", ""},
    {".DAT mode question", "kpg49d.dat", "", "Hit Enter.? ", 1, "E\n0\n", ""},
    {"TK-941 editor after a write", "radio.910", "E\r1\r1\r920.1\r",
     "Enter Freq: (902-928mhz) / 0 to Quit:? ", 2, "E\n1\n1\n920.1\n0\n0\n", "E\n1\n1\n920.1\n"},
    {"KPG49D editor after a write", "kpg49d.dat", "E\r1\r1\rR\r927.125\r",
     "or Q / Enter to Quit:? ", 2, "E\n1\n1\nR\n927.125\nQ\n0\n", "E\n1\n1\nR\n927.125\n"},
    {"KPG35D editor after a write", "kpg35d.dat", "e\r1\r4\rT\r920.1\r", "or Q / Enter to Quit:? ",
     2, "e\n1\n4\nT\n920.1\nQ\n0\n", "e\n1\n4\nT\n920.1\n"},
};

enum class Stop { kCtrlC, kTerm, kHangupSignal, kEndOfInput, kCloseTerminal };

TEST(ProgramTerminalTest, EveryWayOutKeepsTheTerminalAndTheAcceptedEdits) {
  const struct {
    const char* how;
    Stop stop;
  } ways[] = {{"Ctrl-C", Stop::kCtrlC},
              {"SIGTERM", Stop::kTerm},
              {"SIGHUP", Stop::kHangupSignal},
              {"Ctrl-D", Stop::kEndOfInput},
              {"closed terminal", Stop::kCloseTerminal}};
  for (const StopPoint& point : kStopPoints) {
    TempDir dir;
    const testing::Bytes demo =
        testing::ReadFileBytes(std::string(RFRETUNE_DEMO_DIR "/") + point.demo);
    ASSERT_FALSE(demo.empty()) << point.demo;
    auto piped = [&](const char* answers) {
      const std::string reference = dir.Write("reference.copy" + std::string(point.demo), demo);
      EXPECT_EQ(RunPiped({reference}, answers).status, 0) << point.where;
      return testing::ReadFileBytes(reference);
    };
    const testing::Bytes as_signalled = piped(point.piped_as_signalled);
    const testing::Bytes as_ended = piped(point.piped_as_ended);
    const std::string name = dir.Path() + "/" + point.demo;
    for (const auto& way : ways) {
      const std::string label = std::string(point.where) + ", " + way.how;
      dir.Write(point.demo, demo);
      PtyProgram program({name});
      program.Type(point.keys);
      ASSERT_TRUE(program.WaitFor(point.prompt, point.prompt_times)) << label << program.Screen();
      switch (way.stop) {
        case Stop::kCtrlC:
          program.Type("\x03");
          break;
        case Stop::kTerm:
          program.Signal(SIGTERM);
          break;
        case Stop::kHangupSignal:
          program.Signal(SIGHUP);
          break;
        case Stop::kEndOfInput:
          program.Type("\x04");
          break;
        case Stop::kCloseTerminal:
          program.Hangup();
          break;
      }
      const Finished done = program.End();
      EXPECT_TRUE(done.signal != 0 || done.status >= 0) << label << ": still running";
      if (way.stop == Stop::kEndOfInput) {
        EXPECT_EQ(done.status, 0) << label;
      }
      if (way.stop != Stop::kCloseTerminal) {
        EXPECT_TRUE(program.SettingsAsBefore()) << label;
      }
      EXPECT_EQ(testing::ReadFileBytes(name),
                way.stop == Stop::kEndOfInput ? as_ended : as_signalled)
          << label;
    }
  }
}
#endif  // defined(_WIN32)

}  // namespace
}  // namespace rfretune
