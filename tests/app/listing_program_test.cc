// The listing (--list) and the preview (--dry-run) of the built program:
// the preview against what the real batch then does to the same file, over
// every demo file and every seed of the fuzz corpus; whole listings of small
// files compared with their expected text, the cases given by each family's
// tests (tests/formats/FAMILY/FAMILY_listing_program_test.cc); and the CSV
// of both read back by an RFC 4180 reader (tests/app/listing_checks.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/fixture_registry.h"
#include "app/image_run.h"
#include "fuzz/fuzz_harness.h"
#include "tests/app/corpus_entry.h"
#include "tests/app/data_file_cases.h"
#include "tests/app/listing_checks.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::CheckCsv;
using testing::Columns;
using testing::CorpusEnding;
using testing::CsvRowsCase;
using testing::CsvRowsTest;
using testing::CsvTable;
using testing::DataFileCase;
using testing::DataFileCases;
using testing::FilesIn;
using testing::Finished;
using testing::GoldenCase;
using testing::HexBytes;
using testing::kListingHeader;
using testing::kPreviewHeader;
using testing::kSignatureOffset;
using testing::ListingGoldenTest;
using testing::ReadCsv;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;
using testing::TestName;
using testing::UnwritableFile;
using testing::WithCrLf;

// --- An RFC 4180 reader ----------------------------------------------------

TEST(CsvReaderTest, ReadsQuotedFieldsAndRefusesBrokenRows) {
  EXPECT_EQ(ReadCsv(""), CsvTable{});
  EXPECT_EQ(ReadCsv("a,,\"b,\"\"c\"\"\r\nd\"\r\ne,f\r\n"),
            (CsvTable{{"a", "", "b,\"c\"\r\nd"}, {"e", "f"}}));
  for (const char* broken :
       {"a,b", "a\nb\r\n", "a,\"b\r\n", "a\"b\r\n", "\"a\"b\r\n", "a\rb\r\n"}) {
    EXPECT_EQ(ReadCsv(broken), std::nullopt) << broken;
  }
}

// --- The files: demo files and the fuzz seed corpus ------------------------

TEST(DataFileCasesTest, EveryDemoFileAndEveryFamilysSeedsAreFound) {
  const std::vector<DataFileCase> cases = DataFileCases();
  EXPECT_FALSE(FilesIn(RFRETUNE_DEMO_DIR).empty());
  ASSERT_FALSE(FixtureFamilies().empty());
  for (const FixtureFamily& family : FixtureFamilies()) {
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const DataFileCase& c) {
      return c.name.rfind(family.name + " ", 0) == 0;
    })) << family.name;
  }
  // Both ways of being refused are among them.
  EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                          [](const DataFileCase& c) { return c.refused && c.ending == ".DAT"; }));
  EXPECT_TRUE(std::any_of(cases.begin(), cases.end(),
                          [](const DataFileCase& c) { return c.refused && c.ending != ".DAT"; }));
}

// --- The preview is the real run -------------------------------------------

// Offset -> new value of every byte the preview says would change. Checks
// on the way that each row's old bytes are the file's, that each row names
// a byte that changes, and that no field has two rows.
void ReadPreview(const std::string& csv, const Bytes& image,
                 std::map<std::int64_t, std::uint8_t>& previewed) {
  const std::optional<CsvTable> rows = ReadCsv(csv);
  ASSERT_TRUE(rows.has_value()) << csv;
  ASSERT_FALSE(rows->empty()) << "no header row";
  auto column = Columns(rows->front());
  std::set<std::pair<std::int64_t, std::string>> fields;
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const std::vector<std::string>& row = (*rows)[r];
    SCOPED_TRACE("row " + std::to_string(r) + ": " + row[0]);
    const std::int64_t offset = std::stoll(row.at(column["offset"]));
    // A field that several locations show is one row naming them all.
    EXPECT_TRUE(fields.emplace(offset, row.at(column["field"])).second) << "a field named twice";
    const std::optional<Bytes> old_bytes = HexBytes(row.at(column["old_hex"]));
    const std::optional<Bytes> new_bytes = HexBytes(row.at(column["new_hex"]));
    ASSERT_TRUE(old_bytes && new_bytes && old_bytes->size() == new_bytes->size());
    bool any = false;
    for (std::size_t k = 0; k < old_bytes->size(); ++k) {
      const std::int64_t at = offset + static_cast<std::int64_t>(k);
      ASSERT_LT(at, static_cast<std::int64_t>(image.size()));
      EXPECT_EQ((*old_bytes)[k], image[static_cast<std::size_t>(at)]) << "at " << at;
      if ((*old_bytes)[k] == (*new_bytes)[k]) continue;
      any = true;
      // A byte two fields share is named by both, with one new value.
      const auto [named, first] = previewed.emplace(at, (*new_bytes)[k]);
      EXPECT_TRUE(first || named->second == (*new_bytes)[k]) << "at " << at;
    }
    EXPECT_TRUE(any) << "a row that changes nothing";
  }
}

// The count in a batch's report line ("Complete. 7 Change(s) made.", and
// KPG49D's "Complete.  14 Chanage(s) made.").
constexpr const char* kReportedCount = R"(Complete\.  ?(\d+) Cha)";

// The first match of the pattern in the text; empty when there is none.
std::smatch FirstMatch(const std::string& text, const std::regex& pattern) {
  std::smatch match;
  std::regex_search(text, match, pattern);
  return match;
}

class PreviewMatchesRunTest : public ::testing::TestWithParam<DataFileCase> {};

TEST_P(PreviewMatchesRunTest, PreviewNamesExactlyTheBytesTheBatchChanges) {
  const DataFileCase& c = GetParam();
  TempDir dir;
  const std::string name = dir.Write("data" + c.ending, c.image);
  const Finished preview = RunPiped({"--dry-run", "--csv", name}, "");
  const Finished counted = RunPiped({"--dry-run", name}, "");
  ASSERT_EQ(ReadFileBytes(name), c.image) << "the preview changed its file";
  ASSERT_EQ(FilesIn(dir.Path()).size(), 1u) << "the preview left a file beside it";

  // Empty input: the mode question of .910 and .DAT files takes the batch.
  const Finished run = RunPiped({"--no-backup", name}, "");
  const Bytes after = ReadFileBytes(name);
  // The batch made in memory, as the page makes it, leaves what the
  // file's run leaves in the file, or is refused in the preview's words.
  const ImageRun converted = ConvertImage(name, ByteImage(c.image));
  if (c.refused) {
    EXPECT_EQ(preview.status, 1);
    EXPECT_EQ(preview.output, "");
    EXPECT_NE(preview.errors, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(after, c.image);
    EXPECT_FALSE(converted.done);
    EXPECT_EQ(converted.text, preview.errors);
    return;
  }
  EXPECT_TRUE(converted.done) << converted.text;
  EXPECT_EQ(converted.after.Bytes(), after);
  ASSERT_EQ(preview.status, 0) << preview.errors;
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(after.size(), c.image.size());
  std::map<std::int64_t, std::uint8_t> changed;
  for (std::size_t k = 0; k < after.size(); ++k) {
    if (after[k] != c.image[k]) changed[static_cast<std::int64_t>(k)] = after[k];
  }
  std::map<std::int64_t, std::uint8_t> previewed;
  ReadPreview(preview.output, c.image, previewed);
  EXPECT_EQ(previewed, changed);

  // The batch counts what the preview counts: the frequency fields of the
  // file's description that changed, each once however many records show
  // it. (The TK-431, TK-940 and TK-930 reports give no count.)
  const std::smatch reported = FirstMatch(run.output, std::regex(kReportedCount));
  if (reported.empty()) GTEST_SKIP() << "the report of this type gives no count";
  const std::smatch previewed_count =
      FirstMatch(counted.output, std::regex(R"((\d+) frequenc(y|ies) and)"));
  ASSERT_FALSE(previewed_count.empty()) << counted.output;
  EXPECT_EQ(reported[1].str(), previewed_count[1].str());
}

INSTANTIATE_TEST_SUITE_P(DemoAndCorpus, PreviewMatchesRunTest, ::testing::ValuesIn(DataFileCases()),
                         [](const ::testing::TestParamInfo<DataFileCase>& info) {
                           return TestName(info.param.name);
                         });

// The count's comparison above is skipped where a report gives none; the
// types whose batch reports a count (.910 and both .DAT variants) each have
// a demo file whose run gives one, so that a report that lost its count
// fails rather than skips.
TEST(PreviewMatchesRunCoverageTest, EachCountingTypeHasADemoFileWithACount) {
  std::set<std::string> counted;
  for (const DemoFile& demo : AllDemoFiles()) {
    TempDir dir;
    const std::string name = dir.Write(demo.name, demo.bytes);
    const Finished run = RunPiped({"--no-backup", name}, "");
    if (FirstMatch(run.output, std::regex(kReportedCount)).empty()) continue;
    std::string variant = fs::path(demo.name).extension().string();
    for (char& c : variant) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A .DAT file's variant is in its signature.
    if (variant == ".DAT" && demo.bytes.size() > kSignatureOffset + 1) {
      variant += std::string(demo.bytes.begin() + kSignatureOffset,
                             demo.bytes.begin() + kSignatureOffset + 2);
    }
    counted.insert(variant);
  }
  EXPECT_EQ(counted, (std::set<std::string>{".910", ".DAT35", ".DAT49"}));
}

// --- Whole listings of small files ------------------------------------------

// Each family's tests give its cases (tests/formats/FAMILY/).
TEST_P(ListingGoldenTest, ListsTheWholeFile) {
  const GoldenCase& c = GetParam();
  TempDir dir;
  const Bytes image = c.build();
  const std::string name = dir.Write(std::string("data") + c.ending, image);
  const Finished listed = RunPiped({"--list", name}, "");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.errors, "");
  EXPECT_EQ(listed.output, WithCrLf(c.expected));
  EXPECT_EQ(ReadFileBytes(name), image);
}

// --- A file that cannot be written, and a file another run holds -----------

class ListingAccessTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ListingAccessTest, ReadOnlyFileIsListed) {
  TempDir dir;
  const Bytes image = ReadFileBytes(std::string(RFRETUNE_DEMO_DIR) + "/radio.910");
  const std::string writable = dir.Write("writable.910", image);
  const std::string name = dir.Write("read-only.910", image);
  UnwritableFile unwritable(name);
  if (!unwritable.Made()) GTEST_SKIP() << "cannot make a file unwritable here";
  const Finished expected = RunPiped({GetParam(), writable}, "");
  const Finished listed = RunPiped({GetParam(), name}, "");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.errors, "");
  EXPECT_EQ(listed.output, expected.output);
  EXPECT_NE(listed.output, "");
}

TEST_P(ListingAccessTest, FileAnotherRunHoldsIsRefused) {
  TempDir dir;
  const Bytes image = ReadFileBytes(std::string(RFRETUNE_DEMO_DIR) + "/kpg49d.dat");
  const std::string name = dir.Write("held.dat", image);
  Finished listed;
  {
    const testing::FileHolder holder(name);
    ASSERT_TRUE(holder.Holds());
    listed = RunPiped({GetParam(), name}, "");
  }
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.output, "");
  EXPECT_EQ(listed.errors, "File " + name + " is in use by another program\r\n");
  EXPECT_EQ(ReadFileBytes(name), image);
}

// The benchmark's largest TK-941 file: its listing and its preview are
// well over 64 KiB, more than a pipe holds.
Bytes LargeTk941File() {
  for (const BenchFile& file : AllBenchFiles()) {
    if (file.name == "largest.910") return file.bytes;
  }
  ADD_FAILURE() << "no benchmark file largest.910";
  return {};
}

// A listing whose reader has not yet taken it (a pager, a pipe nobody reads
// yet) keeps no other run from the file: the file is let go before the
// first byte is printed.
TEST_P(ListingAccessTest, FileIsLetGoBeforeTheOutputIsTaken) {
  TempDir dir;
  const Bytes image = LargeTk941File();
  const Finished expected = RunPiped({GetParam(), dir.Write("copy.910", image)}, "");
  ASSERT_EQ(expected.status, 0);
  ASSERT_GT(expected.output.size(), 2u * 64 * 1024);
  const std::string name = dir.Write("large.910", image);
  testing::PipedProgram listing(testing::Launch{.arguments = {GetParam(), name}});
  // The first bytes have come; the rest wait for the pipe to be read.
  ASSERT_TRUE(listing.WaitForOutput("\r\n"));

  const Finished batch = RunPiped({name}, "");
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.errors, "Original saved as " + name + ".bak\r\n");
  EXPECT_NE(ReadFileBytes(name), image);

  const Finished listed = listing.End();
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.errors, "");
  EXPECT_EQ(listed.output, expected.output);
}

INSTANTIATE_TEST_SUITE_P(ListAndPreview, ListingAccessTest,
                         ::testing::Values("--list", "--dry-run"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return TestName(std::string(info.param).substr(2));
                         });

// --- The CSV read back -----------------------------------------------------

struct CsvCase {
  const char* demo;
  int decimals;  // of the MHz columns
  // The listing's hex columns that every record line fills.
  std::vector<std::string> record_hex;
};

const CsvCase kCsvCases[] = {
    {"radio.900", 4, {"frequency_hex", "flags_hex"}},
    {"radio.910", 4, {"frequency_hex", "flags_hex"}},
    {"radio.810", 4, {"frequency_hex", "flags_hex"}},
    {"kpg49d.dat",
     5,
     {"receive_hex", "transmit_hex", "receive_attribute_hex", "transmit_attribute_hex"}},
    {"kpg35d.dat", 4, {"receive_hex", "transmit_hex"}},
    {"radio.B80", 4, {"frequency_hex"}},
    {"radio.F80", 4, {"frequency_hex"}},
};

void PrintTo(const CsvCase& c, std::ostream* out) { *out << c.demo; }

TEST(CsvCasesTest, EveryDemoFileHasACase) {
  std::set<std::string> demos;
  for (const DemoFile& demo : AllDemoFiles()) demos.insert(demo.name);
  std::set<std::string> cases;
  for (const CsvCase& c : kCsvCases) cases.insert(c.demo);
  EXPECT_EQ(cases, demos);
}

class CsvTest : public ::testing::TestWithParam<std::tuple<CsvCase, bool>> {};

TEST_P(CsvTest, ReadsBackAsOneTable) {
  const auto& [c, preview] = GetParam();
  const std::string name = std::string(RFRETUNE_DEMO_DIR) + "/" + c.demo;
  const Finished run = RunPiped({preview ? "--dry-run" : "--list", "--csv", name}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  const bool packed_decimal = std::string(c.demo).ends_with(".dat");
  CheckCsv(run.output, preview ? kPreviewHeader : kListingHeader, c.decimals, packed_decimal,
           c.record_hex);
  EXPECT_GT(ReadCsv(run.output).value_or(CsvTable{}).size(), 1u) << "no rows";
}

INSTANTIATE_TEST_SUITE_P(DemoFiles, CsvTest,
                         ::testing::Combine(::testing::ValuesIn(kCsvCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CsvCase, bool>>& info) {
                           return TestName(std::get<0>(info.param).demo) +
                                  (std::get<1>(info.param) ? "_preview" : "_listing");
                         });

// Each family's tests give its cases (tests/formats/FAMILY/).
TEST_P(CsvRowsTest, ListingAndPreviewHoldTheRows) {
  const CsvRowsCase& c = GetParam();
  TempDir dir;
  const std::string name = dir.Write(std::string("data") + c.ending, c.build());
  for (const bool preview : {false, true}) {
    const std::vector<std::string>& rows = preview ? c.preview_rows : c.listing_rows;
    if (rows.empty()) continue;
    const Finished run = RunPiped({preview ? "--dry-run" : "--list", "--csv", name}, "");
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const std::string& row : rows) {
      if (run.output.find("\r\n" + row + "\r\n") != std::string::npos) continue;
      // The row of the same location (and field) as printed, if there is one.
      const std::string key = "\r\n" + row.substr(0, row.find(',', row.find(',') + 1) + 1);
      const std::size_t at = run.output.find(key);
      ADD_FAILURE() << (preview ? "preview" : "listing") << " row\n  expected: " << row
                    << "\n  printed:  "
                    << (at == std::string::npos
                            ? "none of that location, in\n" + run.output
                            : run.output.substr(at + 2, run.output.find('\r', at + 2) - at - 2));
    }
  }
}
}  // namespace
}  // namespace rfretune
