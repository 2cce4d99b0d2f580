// Every output of the program, byte for byte, against its record in
// tests/outputs/: for each demo file and each entry of the fuzz seed
// corpus, the batch run, the listing and the preview in both forms, and the
// editor sessions, with the file each leaves, standard output, standard
// error and the exit status. The records are written only by
// tools/record-outputs, never by a test.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/output_record.h"
#include "tests/support/test_support.h"

namespace rfretune::testing {

void PrintTo(const RecordedInput& input, std::ostream* out) { *out << input.id; }

namespace {

namespace fs = std::filesystem;

constexpr char kRecordCommand[] = "tools/record-outputs";

std::string ReadText(const fs::path& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = in.is_open();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<RecordedInput>& Inputs() {
  static const std::vector<RecordedInput> inputs = RecordedInputs(RFRETUNE_CORPUS_DIR);
  return inputs;
}

class OutputComparison : public ::testing::TestWithParam<RecordedInput> {};

TEST_P(OutputComparison, AsRecorded) {
  const RecordedInput& input = GetParam();
  const std::string path = RecordPath(RFRETUNE_OUTPUTS_DIR, input);
  bool found = false;
  const std::string expected = ReadText(path, found);
  ASSERT_TRUE(found) << input.description << ": no record at " << path << "; run " << kRecordCommand
                     << " to make it";
  const std::string difference = FirstDifference(expected, RecordOutputs(input));
  if (!difference.empty()) {
    ADD_FAILURE() << input.description << " (" << path << ") puts out what its record "
                  << "does not hold, in " << difference << "\nIf the change is meant, "
                  << "run " << kRecordCommand << " and review the records' diff.";
  }
}

INSTANTIATE_TEST_SUITE_P(DemoAndCorpus, OutputComparison, ::testing::ValuesIn(Inputs()),
                         [](const ::testing::TestParamInfo<RecordedInput>& info) {
                           std::string name;
                           for (const char c : info.param.id) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// A record left over from an input that is gone would compare nothing; an
// input list that lost a family would compare too little.
TEST(OutputRecords, OneRecordPerInputAndEveryFamilyAmongThem) {
  std::set<fs::path> expected;
  std::set<std::string> families;
  for (const RecordedInput& input : Inputs()) {
    expected.insert(RecordPath(RFRETUNE_OUTPUTS_DIR, input));
    families.insert(input.id.substr(0, input.id.rfind('/')));
  }
  EXPECT_EQ(families, (std::set<std::string>{"demo", "corpus/kpg16d", "corpus/kpg25d", "corpus/dat",
                                             "corpus/kpg5d"}));
  for (const char* part : {"demo", "corpus"}) {
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(fs::path(RFRETUNE_OUTPUTS_DIR) / part)) {
      if (entry.is_regular_file()) {
        EXPECT_EQ(expected.count(entry.path()), 1u)
            << entry.path().string() << " is the record of no input; run " << kRecordCommand;
      }
    }
  }
}

// Two outputs that differ in any byte give two records: a CR LF against a
// lone LF, a blank at a line's end, an escape's own spelling, a last line
// without its line end.
TEST(OutputRecords, DifferentStreamsGiveDifferentRecords) {
  const struct {
    const char* first;
    const char* second;
  } pairs[] = {
      {"a\r\n", "a\n"},         // CR LF or a lone LF
      {"a\r\n", "a"},           // a last line with its line end or without
      {"a\r\n", "a\r\n\r\n"},   // an empty line more
      {"a \r\n", "a\r\n"},      // a blank at the end
      {"a\\n\r\n", "a\n\r\n"},  // a backslash and n, or a line feed
      {"\\x1B", "\x1B"},        // an escape's spelling, or the byte
      {"\\e", "\x1B"},
      {"\\x20\r\n", " \r\n"},
      {"\r\r\n", "\\r\r\n"},  // a lone CR, or a backslash and r
      {"a\r\r\n", "a\r\n"},   // a CR more before the line end
      {"", "\r\n"},           // nothing, or an empty line
      {"| a\r\n", "a\r\n"},   // text that looks like a record line
  };
  for (const auto& pair : pairs) {
    std::string first;
    std::string second;
    AppendStream(first, "out", pair.first);
    AppendStream(second, "out", pair.second);
    EXPECT_NE(first, second) << first;
  }
  std::string record;
  AppendStream(record, "standard output", "Done \r\n\r\n\x1B[2Jend\\");
  EXPECT_EQ(record, "standard output:\n| Done\\x20\n|\n~ \\e[2Jend\\\\\n");
}

// A failing comparison names the run and the output where the records part.
TEST(OutputRecords, FirstDifferenceNamesTheRunAndTheOutput) {
  const std::string record =
      "demo file radio.910\n"
      "\n== rfretune radio.910; answers none, piped\n"
      "exit status: 0\n"
      "standard output:\n"
      "| one\n"
      "| two\n"
      "file radio.910: 1 byte changed\n"
      "  offset 3: 00 -> 01\n";
  const struct {
    std::string actual;
    std::string difference;
  } cases[] = {
      {record, ""},
      {Replace(record, "| two", "| twe"),
       "run `rfretune radio.910; answers none, piped`, under `standard output:`, line 7 of the "
       "record:\n  expected \"| two\"\n  actual   \"| twe\""},
      {Replace(record, "00 -> 01", "00 -> 02"),
       "run `rfretune radio.910; answers none, piped`, under `file radio.910: 1 byte changed`, "
       "line 9 of the record:\n  expected \"  offset 3: 00 -> 01\"\n  actual   \"  offset 3: 00 "
       "-> 02\""},
      {Replace(record, "exit status: 0", "exit status: 1"),
       "run `rfretune radio.910; answers none, piped`, line 4 of the record:\n  expected \"exit "
       "status: 0\"\n  actual   \"exit status: 1\""},
      {record.substr(0, record.find("file radio.910:")),
       "run `rfretune radio.910; answers none, piped`, line 8 of the record:\n  expected \"file "
       "radio.910: 1 byte changed\"\n  actual   the end of the record"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstDifference(record, c.actual), c.difference);
}

}  // namespace
}  // namespace rfretune::testing
