// Answer files as Windows editors and shells save them: with a UTF-8 byte
// order mark (Notepad before 2019, PowerShell 5.1's Set-Content -Encoding
// UTF8) or as UTF-16 with its mark (PowerShell 5.1's `>`). Each gives the
// run the same answers as the unmarked file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::Finished;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;

// Spotedit on the demo .910 file: system 1, group 2 set to 905 MHz, then
// out. Without the E the batch would run and change 7 frequencies.
constexpr const char* kEditOnce = "E\r\n1\r\n2\r\n905\r\n0\r\n0\r\n";
constexpr const char* kEditedOnce = "Processing Complete. 1 Change(s) made.";

// The UTF-16 code units of UTF-8 text (the few characters these tests use).
std::u16string Utf16From(const std::string& utf8) {
  std::u16string units;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (utf8[at + k] & 0x3F);
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    at += length;
  }
  return units;
}

std::string Utf16Marked(const std::string& utf8, bool little_endian) {
  std::string bytes;
  for (const char16_t unit : u"\uFEFF" + Utf16From(utf8)) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

struct Marking {
  const char* what;
  std::string (*save)(const std::string& text);
};

const Marking kMarkings[] = {
    {"no mark", [](const std::string& text) { return text; }},
    {"UTF-8 mark", [](const std::string& text) { return "\xEF\xBB\xBF" + text; }},
    {"UTF-16 little endian", [](const std::string& text) { return Utf16Marked(text, true); }},
    {"UTF-16 big endian", [](const std::string& text) { return Utf16Marked(text, false); }},
};

TEST(AnswerFileTest, MarkedAnswersChooseTheEditorAsUnmarkedOnesDo) {
  TempDir dir;
  const std::string reference = dir.Write("reference.910", DemoBytes("radio.910"));
  const Finished unmarked = RunPiped({reference}, kEditOnce);
  ASSERT_EQ(unmarked.status, 0) << unmarked.errors;
  ASSERT_NE(unmarked.output.find(kEditedOnce), std::string::npos) << unmarked.output;
  const Bytes edited = ReadFileBytes(reference);

  for (const Marking& marking : kMarkings) {
    SCOPED_TRACE(marking.what);
    const std::string name = dir.Write("radio.910", DemoBytes("radio.910"));
    const Finished run = RunPiped({name}, marking.save(kEditOnce));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find(kEditedOnce), std::string::npos) << run.output;
    EXPECT_TRUE(ReadFileBytes(name) == edited) << "the file differs from the unmarked run's";
    std::filesystem::remove(testing::FsPath(name + ".bak"));
  }
}

TEST(AnswerFileTest, NameAskedWithAMarkIsFound) {
  TempDir dir;
  const std::string reference = dir.Write("reference.910", DemoBytes("radio.910"));
  ASSERT_EQ(RunPiped({reference}, kEditOnce).status, 0);
  const Bytes edited = ReadFileBytes(reference);

  // The name holds characters of two and three bytes in UTF-8, so that
  // UTF-16 decoding is seen to reach the name the file is opened by.
  const std::string name = dir.Path() + "/radi\xC3\xB3 \xE2\x82\xAC.910";
  for (const Marking& marking : kMarkings) {
    SCOPED_TRACE(marking.what);
    dir.Write("radi\xC3\xB3 \xE2\x82\xAC.910", DemoBytes("radio.910"));
    const Finished run = RunPiped({}, marking.save(name + "\r\n" + kEditOnce));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("not found"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find(kEditedOnce), std::string::npos) << run.output;
    EXPECT_TRUE(ReadFileBytes(name) == edited) << "the file differs from the unmarked run's";
    std::filesystem::remove(testing::FsPath(name + ".bak"));
  }
}

}  // namespace
}  // namespace rfretune
