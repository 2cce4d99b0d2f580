// Names as Windows users give them: typed or piped in the code page of
// their console or of their system rather than in UTF-8, and disk files
// reached through the device namespace, where every device is refused by
// name before anything opens it. Windows only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/code_page_text.h"
#include "io/utf8_text.h"
#include "io/wide_text.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::Finished;
using testing::FsPath;
using testing::ReadFileBytes;
using testing::Replace;
using testing::RunPiped;
using testing::TempDir;

// The UTF-8 text in the code page, as `echo` in a console of that code page
// would send it; nothing when the code page cannot write every character.
std::optional<std::string> InCodePage(const std::string& utf8, unsigned code_page) {
  const std::wstring wide = WideFromUtf8(utf8);
  const int size = static_cast<int>(wide.size());
  BOOL defaulted = FALSE;
  const int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                         nullptr, 0, nullptr, &defaulted);
  if (length <= 0 || defaulted) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length,
                      nullptr, &defaulted);
  return text;
}

// Names that no single-byte or double-byte code page writes as UTF-8. The
// second byte of ソ in code page 932 is 0x5C, a backslash on its own.
constexpr const char* kNonAsciiNames[] = {"café.910", "Ångström.910", "радио.910", "ラジオ.910",
                                          "ソフト.910"};

// Pipes each name of the table that the code page can write, in that code
// page, to the name question, and checks that the file of that name is
// found and converted as when it is named on the command line. Returns how
// many names the code page could write.
int CheckPipedNamesIn(unsigned code_page) {
  int written = 0;
  for (const char* name : kNonAsciiNames) {
    TempDir dir;
    const std::string file = dir.Path() + "/" + name;
    const std::optional<std::string> line = InCodePage(file, code_page);
    if (!line || IsUtf8(*line)) continue;
    ++written;
    SCOPED_TRACE(std::string(name) + " in code page " + std::to_string(code_page));
    const std::string named = dir.Write(std::string("named-") + name, DemoBytes("radio.910"));
    EXPECT_EQ(RunPiped({named}, "").status, 0);
    const Bytes normal = ReadFileBytes(named);
    EXPECT_NE(normal, DemoBytes("radio.910"));

    dir.Write(name, DemoBytes("radio.910"));
    const Finished done = RunPiped({}, *line + "\r\n");
    EXPECT_EQ(done.status, 0) << done.output << done.errors;
    EXPECT_EQ(done.output.find("not found"), std::string::npos) << done.output;
    EXPECT_EQ(ReadFileBytes(file), normal);
    // Every message names the file in UTF-8.
    EXPECT_NE(done.errors.find("Original saved as " + file + ".bak"), std::string::npos)
        << done.errors;
    EXPECT_EQ(ReadFileBytes(file + ".bak"), DemoBytes("radio.910"));
  }
  return written;
}

// Without a console (as under ctest), piped text is read in the ANSI code
// page, which Wine takes from the locale it is started in: this test is
// run again under other locales, with the code page each must give.
TEST(WindowsNamesTest, NamePipedInTheAnsiCodePageIsFound) {
  if (GetConsoleCP() != 0) GTEST_SKIP() << "this run has a console: the console's code page rules";
  const unsigned code_page = GetACP();
  if (const char* expected = std::getenv("RFRETUNE_EXPECTED_CODE_PAGE")) {
    ASSERT_EQ(code_page, std::strtoul(expected, nullptr, 10)) << "the locale was not taken up";
  }
  ASSERT_EQ(InputCodePage(), code_page);
  if (code_page == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8 here";
  EXPECT_GT(CheckPipedNamesIn(code_page), 0) << "no name of the table fits code page " << code_page;
}

// With a console, piped text is read in the console's input code page
// (850 here, as `chcp 850` sets it), which the program inherits: café.910
// in code page 850 is "caf\x82.910", which the ANSI code page 1252 would
// read as "caf‚.910".
TEST(WindowsNamesTest, NamePipedInTheConsoleCodePageIsFound) {
  const unsigned saved = GetConsoleCP();
  if (saved == 0) {
    GTEST_SKIP() << "this run has no console (ctest runs one under a terminal through script)";
  }
  ASSERT_TRUE(SetConsoleCP(850));
  EXPECT_EQ(InputCodePage(), 850u);
  EXPECT_GT(CheckPipedNamesIn(850), 0);
  SetConsoleCP(saved);
}

std::string Backslashed(const std::string& path) { return Replace(path, "/", "\\"); }

// The folder under Wine's drive Z:, which is the Linux file system's root;
// nothing on Windows itself.
std::optional<std::string> OnWineDriveZ(const std::string& folder) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return std::nullopt;
  char* name = unix_name(WideFromUtf8(folder).c_str());
  if (name == nullptr) return std::nullopt;
  std::string on_z = "Z:" + Backslashed(name);
  HeapFree(GetProcessHeap(), 0, name);
  return on_z;
}

// \\.\X:\ followed by the path is the file itself: converted as when it
// is named plainly, its backup beside it.
TEST(WindowsNamesTest, DiskFileThroughTheDeviceNamespaceIsConverted) {
  TempDir dir;
  const std::string plain = dir.Write("plain.910", DemoBytes("radio.910"));
  ASSERT_EQ(RunPiped({plain}, "").status, 0);
  const Bytes normal = ReadFileBytes(plain);
  const std::string folder = Backslashed(dir.Path());
  std::vector<std::string> names = {
      R"(\\.\)" + folder + R"(\radio.910)",
      "//./" + dir.Path() + "/radio.910",
      R"(\\?\)" + folder + R"(\radio.910)",
  };
  if (const std::optional<std::string> on_z = OnWineDriveZ(dir.Path())) {
    names.push_back(R"(\\.\)" + *on_z + R"(\radio.910)");
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string file = dir.Write("radio.910", DemoBytes("radio.910"));
    const Finished done = RunPiped({name}, "");
    EXPECT_EQ(done.status, 0) << done.errors;
    EXPECT_EQ(ReadFileBytes(file), normal);
    EXPECT_EQ(ReadFileBytes(file + ".bak"), DemoBytes("radio.910"));
    EXPECT_NE(done.errors.find("Original saved as " + name + ".bak"), std::string::npos)
        << done.errors;
    std::filesystem::remove(FsPath(file + ".bak"));
  }
}

// A pipe is the device whose opening is seen: its server is told of every
// client that opens it. Each spelling of the pipe's name, with a known
// ending so that the run gets as far as opening it, is refused by name,
// and the server never sees a client.
TEST(WindowsNamesTest, PipeNamesAreRefusedUnopened) {
  const std::string pipe_name = "rfretune-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount()) + ".910";
  const HANDLE pipe = CreateNamedPipeW(WideFromUtf8(R"(\\.\pipe\)" + pipe_name).c_str(),
                                       PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE,
                                       PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  OVERLAPPED waiting{};
  waiting.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_FALSE(ConnectNamedPipe(pipe, &waiting));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));

  for (const std::string& name : {
           R"(\\.\pipe\)" + pipe_name,
           "//./pipe/" + pipe_name,
           R"(\\.\PIPE\)" + pipe_name,
           R"(\\?\pipe\)" + pipe_name,
           R"(//?/pipe/)" + pipe_name,
           R"(\??\pipe\)" + pipe_name,
           R"(\\localhost\pipe\)" + pipe_name,
           R"(\\.\C:\..\pipe\)" + pipe_name,
       }) {
    SCOPED_TRACE(name);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{name}, {"--list", name}}) {
      const Finished done = RunPiped(arguments, "");
      EXPECT_EQ(done.status, 1);
      EXPECT_NE(done.errors.find("Cannot open file " + name + ": Names a device, not a file"),
                std::string::npos)
          << done.errors;
      EXPECT_EQ(WaitForSingleObject(waiting.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT))
          << "the pipe's server saw a client";
    }
  }
  CancelIo(pipe);
  CloseHandle(waiting.hEvent);
  CloseHandle(pipe);
}

}  // namespace
}  // namespace rfretune
