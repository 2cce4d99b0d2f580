// The lines the program writes when something goes wrong: on standard error
// every line ends in CR LF, as every line of standard output does, so that
// a log of both streams has one kind of line end; and a program that
// cannot even prepare its standard streams says which step failed.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::FileHolder;
using testing::Finished;
using testing::Launch;
using testing::ReadFileBytes;
using testing::Replace;
using testing::RunLaunch;
using testing::Stream;
using testing::TempDir;

// The offset of the first line end that is a line feed without a carriage
// return before it, or npos when there is none.
std::size_t BareLineFeed(const std::string& text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    if (at == 0 || text[at - 1] != '\r') return at;
  }
  return std::string::npos;
}

// Text for a failure message: line ends made visible.
std::string Shown(const std::string& text) {
  return Replace(Replace(text, "\r", "\\r"), "\n", "\\n\n");
}

struct ErrorPath {
  const char* what;
  std::vector<std::string> arguments;  // DIR stands for the test's folder
  const char* demo;                    // copied to DIR/file plus its ending, or nullptr
  std::string answers;
  Launch launch;  // the program and its streams; the arguments are filled in
  int status;
  std::string said;     // a part of standard error that shows the path was taken
  bool locked = false;  // another program holds the file
};

std::vector<ErrorPath> ErrorPaths() {
  auto faulty = [](const char* fault) {
    return Launch{.program = RFRETUNE_FAULT_BINARY,
                  .environment = {std::string("RFRETUNE_FAULT=") + fault}};
  };
  const Launch broken_stdout{.out = Stream::kBrokenPipe};
  return {
      {"unknown option", {"--bogus"}, nullptr, "", {}, 2, "rfretune: unknown option '--bogus'"},
      {"--csv alone", {"--csv", "DIR/file.910"}, "radio.910", "", {}, 2, "--csv goes with"},
      {"option after the name",
       {"DIR/file.910", "--list"},
       "radio.910",
       "",
       {},
       2,
       "must come before the file name"},
      {"--list without a name", {"--list"}, nullptr, "", {}, 2, "--list needs a file name"},
      {"missing file", {"DIR/gone.910"}, nullptr, "", {}, 1, "gone.910 not found"},
      {"missing file, listed",
       {"--list", "DIR/gone.DAT"},
       nullptr,
       "",
       {},
       1,
       "gone.DAT not found"},
      {"unknown ending, previewed",
       {"--dry-run", "DIR/radio.txt"},
       nullptr,
       "",
       {},
       1,
       "RADIO.TXT not found"},
      {"withdrawn type, listed: the type's refusal lines",
       {"--list", "DIR/radio.B90"},
       nullptr,
       "",
       {},
       1,
       "TK-931"},
      {"file held by another program",
       {"DIR/file.F80"},
       "radio.F80",
       "",
       {},
       1,
       "is in use by another program",
       /*locked=*/true},
      {"out-of-range answer, then a frequency: the backup named",
       {"DIR/file.910"},
       "radio.910",
       "E\n1\n1\n999\n920.1\n0\n0\n",
       {},
       0,
       "Original saved as"},
      {"standard output's reader gone",
       {"DIR/file.810"},
       "radio.810",
       "",
       broken_stdout,
       1,
       "Cannot write to standard output"},
      {"help to standard output's reader gone",
       {"--help"},
       nullptr,
       "",
       broken_stdout,
       1,
       "Cannot write to standard output"},
      {"unreadable file",
       {"DIR/file.900"},
       "radio.900",
       "",
       faulty("read@0"),
       1,
       "Cannot read file"},
      {"write fails after the backup: two lines",
       {"DIR/file.dat"},
       "kpg35d.dat",
       "",
       faulty("write@0/data"),
       1,
       "; the next run finishes the change from"},
      {"memory runs out", {"DIR/file.910"}, "radio.910", "", faulty("alloc"), 1, "Out of memory"},
  };
}

TEST(ErrorLinesTest, EveryLineOnStandardErrorEndsInCrLf) {
  for (const ErrorPath& path : ErrorPaths()) {
    SCOPED_TRACE(path.what);
    TempDir dir;
    Launch launch = path.launch;
    for (const std::string& argument : path.arguments) {
      launch.arguments.push_back(Replace(argument, "DIR", dir.Path()));
    }
    std::string name;
    if (path.demo != nullptr) {
      const std::string demo = path.demo;
      name = dir.Write("file" + demo.substr(demo.rfind('.')), DemoBytes(demo));
    }
    std::optional<FileHolder> holder;
    if (path.locked) {
      ASSERT_TRUE(holder.emplace(name).Holds());
    }
    const Finished done = RunLaunch(launch, path.answers);
    EXPECT_EQ(done.status, path.status) << done.errors;
    EXPECT_NE(done.errors.find(path.said), std::string::npos) << done.errors;
    EXPECT_EQ(BareLineFeed(done.errors), std::string::npos) << Shown(done.errors);
    EXPECT_TRUE(done.errors.ends_with("\r\n")) << Shown(done.errors);
    EXPECT_EQ(BareLineFeed(done.output), std::string::npos) << Shown(done.output);
  }
}

// A closed standard stream is opened on the null device before anything
// else; when that fails, the step is said on standard error, or on
// standard output when standard error is the stream that failed, and the
// file named is not touched. The fault program names a null device that
// does not exist.
TEST(ErrorLinesTest, StreamsThatCannotBePreparedAreNamed) {
#if defined(_WIN32)
  const std::string closed = " has no handle, and ";
#else
  const std::string closed = " is closed, and ";
#endif
  const std::string cannot_open = " cannot be opened in its place: ";
  const Launch fault{.program = RFRETUNE_FAULT_BINARY, .environment = {"RFRETUNE_FAULT=nonull"}};
  const std::string missing_device = "no-such-folder/no-such-device";
  struct StartFailure {
    const char* what;
    Launch launch;
    std::string message;  // the start of the one line, without its reason
    bool on_output;       // said on standard output, not on standard error
  };
  std::vector<StartFailure> failures = {
      {"standard input closed", fault, "standard input" + closed + missing_device, false},
      {"standard output closed", fault, "standard output" + closed + missing_device, false},
      {"standard error closed", fault, "standard error" + closed + missing_device, true},
  };
  failures[0].launch.in = Stream::kClosed;
  failures[1].launch.out = Stream::kClosed;
  failures[2].launch.err = Stream::kClosed;
#if !defined(_WIN32)
  // The program itself, out of descriptors: /dev/null cannot be opened.
  failures.push_back({"the program, no descriptor free", Launch{.out = Stream::kClosed},
                      "standard output is closed, and /dev/null", false});
  failures.back().launch.max_open_files = 1;
#endif
  for (const StartFailure& failure : failures) {
    SCOPED_TRACE(failure.what);
    TempDir dir;
    const Bytes original = DemoBytes("radio.910");
    const std::string name = dir.Write("radio.910", original);
    Launch launch = failure.launch;
    launch.arguments = {name};
#if defined(RFRETUNE_SANITIZE)
    if (launch.max_open_files > 0) {
      std::cout << "Not run in a sanitizer build, case " << failure.what
                << ": the sanitizer's runtime needs descriptors of its own to start\n";
      continue;
    }
#endif
    const Finished done = RunLaunch(launch, "E\n1\n1\n920.1\n0\n0\n");
    if (launch.max_open_files > 0 && done.status == 127) {
      std::cout << "Not run here, case " << failure.what
                << ": a program linked to shared libraries cannot load them without a free "
                   "descriptor\n";
      continue;
    }
    EXPECT_EQ(done.status, 1);
    const std::string& said = failure.on_output ? done.output : done.errors;
    const std::string& other = failure.on_output ? done.errors : done.output;
    const std::string start = "Cannot start: " + failure.message + cannot_open;
    EXPECT_EQ(said.rfind(start, 0), 0u) << said;
    EXPECT_GT(said.size(), start.size() + 2) << "no reason given: " << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << Shown(said);
    EXPECT_TRUE(said.ends_with("\r\n")) << Shown(said);
    EXPECT_EQ(other, "");
    EXPECT_TRUE(ReadFileBytes(name) == original) << "the file was changed";
    EXPECT_FALSE(testing::FileExists(name + ".bak"));
  }
}

}  // namespace
}  // namespace rfretune
