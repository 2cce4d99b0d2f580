// What every batch family promises, whatever its layout: a file it cannot
// use is refused untouched and never created, a second batch changes
// nothing, a short file keeps its length and the bytes of the record its end
// cuts through, and its demo file converts. One table over the endings, each
// run by the file type the extension table gives it, over the demo file of
// its type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/extension_table.h"
#include "app/fixture_registry.h"
#include "formats/core/demo_file.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::Lines;
using testing::RunType;
using testing::RunTypeOn;
using testing::TypeRun;

// The answer that picks the batch where a family asks for the mode; the
// others read no answer.
constexpr char kBatchScript[] = "\n";

struct FamilyCase {
  const char* name;  // for the test's name
  const char* ending;
  const char* demo_name;  // of the demo files the families make
  // What is printed before a file that cannot be used is refused.
  const char* refusal_output;
  // The whole transcript of a batch that finds nothing to move.
  const char* nothing_moved_output;
  // A length at which the demo file's end cuts through a record that the
  // batch changes, with a byte of that record (kept as it was) and a byte
  // of the whole record before it (converted).
  std::int64_t cut;
  std::int64_t kept_offset;
  std::int64_t converted_offset;
};

const FamilyCase kFamilyCases[] = {
    {"Tk431", ".900", "radio.900", "Processing data file for TK-431..\n",
     "Processing data file for TK-431..\nProcess Complete\n", 93, 34, 33},
    {"Tk941", ".910", "radio.910", "Processing data file for TK-941..\n",
     "Processing data file for TK-941..\nProcessing Complete. 0 Change(s) made.\n", 299, 298, 280},
    {"Tk940", ".810", "radio.810", "Processing data file for TK-940..\n",
     "Processing data file for TK-940..\nProcess Complete\n", 299, 298, 280},
    {"Kpg49d", ".DAT", "kpg49d.dat", "",
     "Processing data file for TK-x81 built using KPG49D..\n"
     "Processing Complete.  0 Chanage(s) made.\n",
     267, 266, 241},
    {"Kpg35d", ".DAT", "kpg35d.dat", "",
     "Processing data file for TK-481 built using KPG35D..\n"
     "Processing Complete. 0 Change(s) made.\n",
     267, 266, 239},
    {"Tk930", ".B80", "radio.B80", "Processing data file for TK-930..\n",
     "Processing data file for TK-930..\nProcess Complete\n", 153, 152, 151},
    {"Tk930Hd", ".F80", "radio.F80", "Processing data file for TK-930HD..\n",
     "Processing data file for TK-930HD..\nProcess Complete\n", 563, 562, 561},
};

void PrintTo(const FamilyCase& family, std::ostream* out) { *out << family.name; }

class FamilyContractTest : public ::testing::TestWithParam<FamilyCase> {
 protected:
  Bytes Demo() const {
    const std::vector<DemoFile> demos = AllDemoFiles();
    const auto demo = std::find_if(demos.begin(), demos.end(), [&](const DemoFile& file) {
      return file.name == GetParam().demo_name;
    });
    if (demo == demos.end()) {
      ADD_FAILURE() << "no demo file " << GetParam().demo_name;
      return {};
    }
    return demo->bytes;
  }
  TypeRun Batch(const Bytes& image) const {
    return RunType(image, GetParam().ending, kBatchScript);
  }
  // A refused run: nothing done, nothing counted, no answer read, the
  // family's first words.
  void ExpectRefused(const TypeRun& run, FileErrorKind kind) const {
    EXPECT_FALSE(run.result.completed);
    ASSERT_TRUE(run.result.file_error);
    EXPECT_EQ(run.result.file_error->kind, kind);
    EXPECT_EQ(Lines(run.output), GetParam().refusal_output);
    EXPECT_EQ(run.change_count, 0);
    EXPECT_EQ(run.lines_read, 0);
  }
};

TEST_P(FamilyContractTest, MissingFileIsReportedAndNotCreated) {
  testing::TempDir dir;
  const std::string name = dir.Path() + "/radio" + GetParam().ending;
  ExpectRefused(RunTypeOn(name, kBatchScript), FileErrorKind::kNotFound);
  EXPECT_FALSE(testing::FileExists(name));
}

TEST_P(FamilyContractTest, FolderIsRefused) {
  testing::TempDir dir;
  const std::string name = dir.Path() + "/radio" + GetParam().ending;
  ASSERT_TRUE(std::filesystem::create_directory(testing::FsPath(name)));
  ExpectRefused(RunTypeOn(name, kBatchScript), FileErrorKind::kCannotOpen);
  EXPECT_TRUE(std::filesystem::is_directory(testing::FsPath(name)));
}

TEST_P(FamilyContractTest, UnwritableFileIsRefusedUntouched) {
  testing::TempDir dir;
  const std::string name = dir.Write(std::string("radio") + GetParam().ending, Demo());
  testing::UnwritableFile locked(name);
  if (!locked.Made()) GTEST_SKIP() << "cannot make a file unwritable here";
  ExpectRefused(RunTypeOn(name, kBatchScript), FileErrorKind::kCannotWrite);
  EXPECT_EQ(testing::ReadFileBytes(name), Demo());
}

TEST_P(FamilyContractTest, DemoFileConverts) {
  const Bytes demo = Demo();
  ASSERT_FALSE(demo.empty());
  const TypeRun run = Batch(demo);
  EXPECT_TRUE(run.result.completed);
  EXPECT_FALSE(run.result.file_error);
  EXPECT_EQ(run.bytes.size(), demo.size());
  EXPECT_NE(run.bytes, demo) << "the demo file holds nothing to convert";
}

TEST_P(FamilyContractTest, SecondBatchChangesNothing) {
  const Bytes once = Batch(Demo()).bytes;
  const TypeRun again = Batch(once);
  EXPECT_TRUE(again.result.completed);
  EXPECT_FALSE(again.result.file_error);
  EXPECT_EQ(again.bytes, once);
  EXPECT_EQ(again.change_count, 0);
  EXPECT_EQ(Lines(again.output), GetParam().nothing_moved_output);
}

// Cut anywhere, a file keeps its length, and each byte either keeps its
// value or takes the one the whole file's batch gives it: nothing is made
// up, nothing is written past the end. (A .DAT file too short for its
// signature is not converted at all, which keeps every byte.)
TEST_P(FamilyContractTest, ShortFileKeepsItsLengthAndWritesOnlyWhatTheWholeFileGets) {
  const Bytes demo = Demo();
  const Bytes whole = Batch(demo).bytes;
  ASSERT_EQ(whole.size(), demo.size());
  const auto size = static_cast<std::int64_t>(demo.size());
  for (std::int64_t cut :
       {std::int64_t{0}, std::int64_t{1}, GetParam().cut - 1, GetParam().cut, size / 2, size - 1}) {
    const Bytes part(demo.begin(), demo.begin() + cut);
    const TypeRun run = Batch(part);
    ASSERT_EQ(static_cast<std::int64_t>(run.bytes.size()), cut);
    for (std::size_t at = 0; at < run.bytes.size(); ++at) {
      ASSERT_TRUE(run.bytes[at] == demo[at] || run.bytes[at] == whole[at])
          << "cut " << cut << ", byte " << at;
    }
  }
}

TEST_P(FamilyContractTest, ShortFileKeepsTheRecordItsEndCutsThrough) {
  const Bytes demo = Demo();
  const Bytes whole = Batch(demo).bytes;
  const auto kept = static_cast<std::size_t>(GetParam().kept_offset);
  const auto converted = static_cast<std::size_t>(GetParam().converted_offset);
  ASSERT_LT(kept, static_cast<std::size_t>(GetParam().cut));
  ASSERT_LT(converted, kept);
  // Both bytes change when the whole file is converted.
  ASSERT_NE(whole[kept], demo[kept]);
  ASSERT_NE(whole[converted], demo[converted]);
  const TypeRun run = Batch(Bytes(demo.begin(), demo.begin() + GetParam().cut));
  ASSERT_EQ(static_cast<std::int64_t>(run.bytes.size()), GetParam().cut);
  EXPECT_EQ(run.bytes[kept], demo[kept]);
  EXPECT_EQ(run.bytes[converted], whole[converted]);
}

INSTANTIATE_TEST_SUITE_P(Endings, FamilyContractTest, ::testing::ValuesIn(kFamilyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rfretune
