// Edit plans through the built program: --apply with the listing's CSV as it
// is (a round trip that changes nothing), edited (the same bytes as the
// editor leaves after typing the same values), refused (nothing changes,
// no backup), and the command lines and plans that are not plans at all.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/extension_table.h"
#include "app/fixture_registry.h"
#include "app/image_run.h"
#include "formats/core/field.h"
#include "formats/core/listing.h"
#include "fuzz/fuzz_harness.h"
#include "tests/app/corpus_entry.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::CorpusEnding;
using testing::Finished;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;

bool TakesPlans(std::string ending) {
  for (char& c : ending) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ending == ".910" || ending == ".810" || ending == ".DAT";
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

struct PlanFile {
  std::string name;
  std::string ending;
  Bytes image;
};

std::string TestName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Every demo file and seed corpus entry of a type that takes plans.
std::vector<PlanFile> PlanFiles() {
  std::vector<PlanFile> files;
  for (const DemoFile& demo : AllDemoFiles()) {
    const std::string ending = fs::path(demo.name).extension().string();
    if (TakesPlans(ending)) files.push_back({"demo " + demo.name, ending, demo.bytes});
  }
  for (const FixtureFamily& family : FixtureFamilies()) {
    const fs::path folder = fs::path(RFRETUNE_CORPUS_DIR) / family.name;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const Bytes bytes = ReadFileBytes(entry.path().string());
      const fuzz::FuzzInput input = fuzz::DecodeFuzzInput(bytes.data(), bytes.size());
      const std::string ending = CorpusEnding(family, bytes, input);
      if (TakesPlans(ending)) {
        files.push_back(
            {family.name + " " + entry.path().filename().string(), ending, input.image});
      }
    }
  }
  std::sort(files.begin(), files.end(),
            [](const PlanFile& a, const PlanFile& b) { return a.name < b.name; });
  return files;
}

void PrintTo(const PlanFile& c, std::ostream* out) { *out << c.name; }

class PlanRoundTripTest : public ::testing::TestWithParam<PlanFile> {};

// The listing's own CSV is a plan that changes nothing and saves no backup;
// read from standard input too.
TEST_P(PlanRoundTripTest, TheUneditedListingChangesNothing) {
  const PlanFile& c = GetParam();
  TempDir dir;
  const std::string name = dir.Write("data" + c.ending, c.image);
  const Finished listed = RunPiped({"--list", "--csv", name}, "");
  if (listed.status != 0) {
    // A .DAT file of neither variant: the plan is refused the same way.
    const Finished applied = RunPiped({"--apply", "-", name}, "location\r\n");
    EXPECT_EQ(applied.status, 1);
    EXPECT_EQ(ReadFileBytes(name), c.image);
    return;
  }
  const std::string plan = dir.Path() + "/plan.csv";
  WriteText(plan, listed.output);
  const Finished applied = RunPiped({"--apply", plan, name}, "");
  EXPECT_EQ(applied.status, 0) << applied.errors;
  EXPECT_EQ(applied.output, "0 frequencies set.\r\n");
  EXPECT_EQ(applied.errors, "");
  EXPECT_EQ(ReadFileBytes(name), c.image);
  EXPECT_EQ(FileNamesIn(dir.Path()), (std::vector<std::string>{"data" + c.ending, "plan.csv"}));

  const Finished piped = RunPiped({"--apply", "-", name}, listed.output);
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(ReadFileBytes(name), c.image);
}

INSTANTIATE_TEST_SUITE_P(DemoAndCorpus, PlanRoundTripTest, ::testing::ValuesIn(PlanFiles()),
                         [](const ::testing::TestParamInfo<PlanFile>& info) {
                           return TestName(info.param.name);
                         });

// --- Edited plans: what the editor would leave --------------------------------

Bytes DemoBytes(const std::string& name) {
  for (const DemoFile& demo : AllDemoFiles()) {
    if (demo.name == name) return demo.bytes;
  }
  ADD_FAILURE() << "no demo file " << name;
  return {};
}

// Replaces the cell of the column in the row of the location.
std::string Edited(std::string csv, const std::string& location, int column,
                   const std::string& value) {
  const std::size_t start = csv.find("\r\n" + location + ",") + 2;
  const std::size_t end = csv.find("\r\n", start);
  std::string row = csv.substr(start, end - start);
  std::size_t at = 0;
  for (int k = 0; k < column; ++k) at = row.find(',', at) + 1;
  const std::size_t cell_end = std::min(row.find(',', at), row.size());
  row.replace(at, cell_end - at, value);
  return csv.replace(start, end - start, row);
}

// The cells of a CSV line written by the listing (no quoted cells).
std::vector<std::string> CellsOf(const std::string& line) {
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

bool IsDat(const std::string& ending) { return ending != ".910" && ending != ".810"; }

// The value column a plan of the file sets: 2 (frequency_mhz) or 5
// (receive_mhz).
int ValueColumn(const std::string& ending) { return IsDat(ending) ? 5 : 2; }

// A value to set in the first record in use that the editor names by its
// group, in the listing's CSV; nothing for a listing without one.
struct GroupEdit {
  std::string location;
  std::string value;
};
std::optional<GroupEdit> FirstGroupEdit(const std::string& csv, const std::string& ending) {
  const auto column = static_cast<std::size_t>(ValueColumn(ending));
  for (std::size_t at = csv.find("\r\n") + 2; at > 1 && at < csv.size();
       at = csv.find("\r\n", at) + 2) {
    const std::vector<std::string> cells = CellsOf(csv.substr(at, csv.find("\r\n", at) - at));
    if (cells.size() > 5 && cells[1].empty() && !cells[column].empty() &&
        cells[0].find(" group ") != std::string::npos) {
      return GroupEdit{cells[0], cells[column].rfind("903.5", 0) == 0 ? "904.5" : "903.5"};
    }
  }
  return std::nullopt;
}

// One value set through a plan, and the same value typed in the editor
// (or, for a .810 file, stored by the store step its plans use), leave the
// same file: the first record in use that the editor names by its group.
TEST_P(PlanRoundTripTest, OneEditedValueLeavesWhatTheEditorLeaves) {
  const PlanFile& c = GetParam();
  TempDir dir;
  const std::string name = dir.Write("data" + c.ending, c.image);
  const Finished listed = RunPiped({"--list", "--csv", name}, "");
  if (listed.status != 0) GTEST_SKIP() << "a file its type refuses: the round trip covers it";
  const bool dat = IsDat(c.ending);
  const int column = ValueColumn(c.ending);
  const std::optional<GroupEdit> edit = FirstGroupEdit(listed.output, c.ending);
  if (!edit) GTEST_SKIP() << "no record in use that the editor names by its group";
  const std::string& location = edit->location;
  const std::string& value = edit->value;
  const std::string plan = dir.Path() + "/plan.csv";
  WriteText(plan, Edited(listed.output, location, column, value));
  const Finished applied = RunPiped({"--no-backup", "--apply", plan, name}, "");
  ASSERT_EQ(applied.status, 0) << applied.errors;
  const Bytes planned = ReadFileBytes(name);
  ASSERT_NE(planned, c.image) << location;

  Bytes expected;
  if (c.ending == ".810") {
    const std::optional<FileListing> listing = FileTypeFor(9)->lister(ByteImage(c.image));
    ASSERT_TRUE(listing.has_value());
    ByteImage stored(c.image);
    for (const ListedRecord& record : listing->records) {
      if (LocationText(record.location) == location) {
        FileTypeFor(9)->store(stored, record.fields, FieldKind::kFrequency,
                              value == "903.5" ? 903500000 : 904500000);
      }
    }
    expected = stored.Bytes();
  } else {
    // "system S group G"
    const std::size_t group = location.find(" group ");
    const std::string system = location.substr(7, group - 7);
    const std::string typed = dir.Write("typed" + c.ending, c.image);
    const std::string answers = "E\n" + system + "\n" + location.substr(group + 7) + "\n" +
                                (dat ? "R\n" + value + "\nQ\n" : value + "\n0\n") + "0\n";
    const Finished edited = RunPiped({"--no-backup", typed}, answers);
    ASSERT_EQ(edited.status, 0) << edited.errors;
    expected = ReadFileBytes(typed);
  }
  std::string differ;
  for (std::size_t k = 0; k < std::min(planned.size(), expected.size()); ++k) {
    if (planned[k] != expected[k]) {
      differ += " " + std::to_string(k) + ":" + std::to_string(planned[k]) + "/" +
                std::to_string(expected[k]);
    }
  }
  EXPECT_EQ(planned, expected) << location << " set to " << value << "; plan/editor at" << differ;

  // The same value typed in the page's cell.
  const ImageRun typed = SetFrequencyInImage(name, ByteImage(c.image), location,
                                             dat ? "receive_mhz" : "frequency_mhz", value);
  ASSERT_TRUE(typed.done) << typed.text;
  EXPECT_EQ(typed.after.Bytes(), expected) << location << " set to " << value;
}

// A typed value is taken in every record in use that the editor reaches by
// its group, and in no record it reaches only by its place in the system.
TEST_P(PlanRoundTripTest, TypedValuesGoWhereTheEditorGoes) {
  const PlanFile& c = GetParam();
  const std::string name = "data" + c.ending;
  const ByteImage image(c.image);
  const ImageRun listed = ListImage(name, image, true);
  if (!listed.done) GTEST_SKIP() << "a file its type refuses: the round trip covers it";
  const std::string column =
      c.ending == ".910" || c.ending == ".810" ? "frequency_mhz" : "receive_mhz";
  for (std::size_t at = listed.text.find("\r\n") + 2; at < listed.text.size();
       at = listed.text.find("\r\n", at) + 2) {
    const std::vector<std::string> cells =
        CellsOf(listed.text.substr(at, listed.text.find("\r\n", at) - at));
    if (cells.size() < 2 || !cells[1].empty()) continue;
    const ImageRun typed = SetFrequencyInImage(name, image, cells[0], column, "915.5");
    if (cells[0].find(" record ") != std::string::npos) {
      EXPECT_FALSE(typed.done) << cells[0];
      EXPECT_EQ(typed.text, "no such record in the file\r\n") << cells[0];
    } else if (cells[0].find(" group ") != std::string::npos) {
      EXPECT_TRUE(typed.done) << cells[0] << ": " << typed.text;
    }
  }
}

// The tests above skip a file they do not apply to; a type whose every demo
// file they skipped would be tested by nothing. Each applies to a demo file
// of each type that takes plans.
TEST(PlanRoundTripCoverageTest, EachCaseAppliesToADemoFileOfEveryTypeThatTakesPlans) {
  std::map<std::string, int> listed;
  std::map<std::string, int> editable;
  for (const DemoFile& demo : AllDemoFiles()) {
    std::string ending = fs::path(demo.name).extension().string();
    if (!TakesPlans(ending)) continue;
    for (char& c : ending) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    listed[ending] += 0;
    editable[ending] += 0;
    const ImageRun listing = ListImage(demo.name, ByteImage(demo.bytes), true);
    if (!listing.done) continue;
    ++listed[ending];
    if (FirstGroupEdit(listing.text, ending)) ++editable[ending];
  }
  EXPECT_EQ(listed.size(), 3u) << "a demo file of each of .910, .810 and .DAT";
  for (const auto& [ending, count] : listed) {
    EXPECT_GT(count, 0) << ending << ": no demo file is listed";
    EXPECT_GT(editable.at(ending), 0) << ending << ": no demo file has a record to set";
  }
}

struct EditCase {
  std::string demo;
  // location, column (2 frequency, 5 receive, 7 transmit), value, and the
  // editor's answers that type the same value.
  struct Edit {
    std::string location;
    int column;
    std::string value;
    std::string answers;
    std::string listed;  // the value as the listing shows it
  };
  std::vector<Edit> edits;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.demo; }

class PlanEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(PlanEditTest, SetsExactlyWhatTheEditorSets) {
  const EditCase& c = GetParam();
  TempDir dir;
  const Bytes image = DemoBytes(c.demo);
  const std::string name = dir.Write(c.demo, image);
  std::string plan = RunPiped({"--list", "--csv", name}, "").output;
  std::string answers = "E\n";
  for (const EditCase::Edit& edit : c.edits) {
    plan = Edited(plan, edit.location, edit.column, edit.value);
    answers += edit.answers;
  }
  answers += "0\n";
  const std::string plan_name = dir.Path() + "/plan.csv";
  WriteText(plan_name, plan);

  const Finished previewed = RunPiped({"--dry-run", "--apply", plan_name, name}, "");
  EXPECT_EQ(previewed.status, 0) << previewed.errors;
  EXPECT_EQ(ReadFileBytes(name), image);

  const Finished applied = RunPiped({"--apply", plan_name, name}, "");
  ASSERT_EQ(applied.status, 0) << applied.errors;
  // The report is the preview's lines, closed by the count set.
  const std::string preview_lines =
      previewed.output.substr(0, previewed.output.rfind("\r\n", previewed.output.size() - 3) + 2);
  EXPECT_EQ(applied.output,
            preview_lines + std::to_string(c.edits.size()) +
                (c.edits.size() == 1 ? " frequency set.\r\n" : " frequencies set.\r\n"));
  const Bytes planned = ReadFileBytes(name);
  EXPECT_TRUE(fs::exists(name + ".bak"));

  // The listing shows the new values, in the plan's own cells.
  const std::string relisted = RunPiped({"--list", "--csv", name}, "").output;
  for (const EditCase::Edit& edit : c.edits) {
    EXPECT_NE(relisted.find("\r\n" + edit.location + ","), std::string::npos);
    EXPECT_EQ(Edited(relisted, edit.location, edit.column, edit.listed), relisted) << edit.location;
  }

  // The editor, given the same values, leaves the same file.
  const std::string typed = dir.Write("typed" + fs::path(c.demo).extension().string(), image);
  const Finished edited = RunPiped({"--no-backup", typed}, answers);
  ASSERT_EQ(edited.status, 0) << edited.errors;
  EXPECT_EQ(ReadFileBytes(typed), planned);
}

INSTANTIATE_TEST_SUITE_P(
    DemoFiles, PlanEditTest,
    ::testing::Values(
        EditCase{"radio.910",
                 {{"system 1 group 3", 2, "915.5", "1\n3\n915.5\n0\n", "915.5000"},
                  {"system 4 group 20", 2, "927.9875", "4\n20\n927.9875\n0\n", "927.9875"}}},
        EditCase{"kpg49d.dat",
                 {{"system 1 group 1", 5, "905.5", "1\n1\nR\n905.5\nQ\n", "905.50000"},
                  {"system 1 group 1", 7, "902", "1\n1\nT\n902\nQ\n", "902.00000"},
                  {"system 1 group 2", 7, "927.98750", "1\n2\nT\n927.9875\nQ\n", "927.98750"}}},
        EditCase{"kpg35d.dat",
                 {{"system 1 group 1", 5, "903.0125", "1\n1\nR\n903.0125\nQ\n", "903.0125"}}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return TestName(info.param.demo); });

// A .810 file has no editor: its plan stores through the TK-941 store step.
TEST(PlanEditTest, A810PlanStoresAsTheKpg25dStoreStep) {
  TempDir dir;
  const Bytes image = DemoBytes("radio.810");
  const std::string name = dir.Write("radio.810", image);
  const std::string listed = RunPiped({"--list", "--csv", name}, "").output;
  const std::size_t row = listed.find("\r\n") + 2;
  const std::string location = listed.substr(row, listed.find(',', row) - row);
  const std::string plan_name = dir.Path() + "/plan.csv";
  WriteText(plan_name, Edited(listed, location, 2, "910.0125"));
  const Finished applied = RunPiped({"--apply", plan_name, name}, "");
  ASSERT_EQ(applied.status, 0) << applied.errors;

  // Type 9 is the .810 file's.
  const std::optional<FileListing> listing = FileTypeFor(9)->lister(ByteImage(image));
  ASSERT_TRUE(listing.has_value());
  ByteImage expected(image);
  for (const ListedRecord& record : listing->records) {
    if (LocationText(record.location) == location) {
      ASSERT_TRUE(FileTypeFor(9)->store(expected, record.fields, FieldKind::kFrequency, 910012500));
    }
  }
  EXPECT_EQ(ReadFileBytes(name), expected.Bytes());
}

// --- Plans a spreadsheet rewrote --------------------------------------------

// Each cell of the columns the test picks, rewritten as a spreadsheet that
// took it for a number writes it back.
std::string Rewritten(const std::string& csv, bool (*picks)(const std::string& column),
                      std::string (*rewrite)(const std::string& cell)) {
  std::string text;
  std::vector<std::string> columns;
  for (std::size_t at = 0; at < csv.size(); at = csv.find("\r\n", at) + 2) {
    std::vector<std::string> cells = CellsOf(csv.substr(at, csv.find("\r\n", at) - at));
    if (columns.empty()) {
      columns = cells;
    } else {
      for (std::size_t k = 0; k < cells.size() && k < columns.size(); ++k) {
        if (picks(columns[k]) && !cells[k].empty()) cells[k] = rewrite(cells[k]);
      }
    }
    for (std::size_t k = 0; k < cells.size(); ++k) text += (k == 0 ? "" : ",") + cells[k];
    text += "\r\n";
  }
  return text;
}

bool HexColumn(const std::string& column) {
  return column.size() > 4 && column.substr(column.size() - 4) == "_hex";
}
bool CodeColumn(const std::string& column) { return column == "frequency_code"; }

// A spreadsheet takes "06" and "00" for the numbers 6 and 0; "00 25 51 93"
// stays text.
std::string WithoutLeadingZero(const std::string& cell) {
  return cell.size() == 2 && cell[0] == '0' ? cell.substr(1) : cell;
}
std::string WithAFraction(const std::string& cell) { return cell + ".0"; }
std::string WithLeadingZeros(const std::string& cell) { return "00" + cell; }

// The listing's read-only cells as a spreadsheet writes them back still say
// what the file holds: the plan changes nothing, and with one value edited
// it sets what the listing as written sets.
TEST(PlanSpreadsheetTest, RewrittenNumbersAreReadByTheirValue) {
  const struct {
    const char* what;
    bool (*picks)(const std::string& column);
    std::string (*rewrite)(const std::string& cell);
  } rewrites[] = {
      {"hexadecimal bytes without their leading zero", HexColumn, WithoutLeadingZero},
      {"codes with a fraction", CodeColumn, WithAFraction},
      {"codes with leading zeros", CodeColumn, WithLeadingZeros},
  };
  std::map<std::string, int> rewritten_cells;
  for (const char* demo : {"radio.910", "radio.810", "kpg49d.dat", "kpg35d.dat"}) {
    TempDir dir;
    const Bytes image = DemoBytes(demo);
    const std::string name = dir.Write(demo, image);
    const std::string listed = RunPiped({"--list", "--csv", name}, "").output;
    const std::string ending = fs::path(demo).extension().string();
    const std::optional<GroupEdit> edit = FirstGroupEdit(listed, ending);
    ASSERT_TRUE(edit.has_value()) << demo;
    const std::string edited = Edited(listed, edit->location, ValueColumn(ending), edit->value);
    const std::string expected_report =
        RunPiped({"--dry-run", "--apply", "-", name}, edited).output;
    for (const auto& r : rewrites) {
      SCOPED_TRACE(std::string(demo) + ": " + r.what);
      const std::string plan = Rewritten(listed, r.picks, r.rewrite);
      if (plan != listed) ++rewritten_cells[r.what];
      const Finished unedited = RunPiped({"--apply", "-", name}, plan);
      EXPECT_EQ(unedited.status, 0) << unedited.errors;
      EXPECT_EQ(unedited.output, "0 frequencies set.\r\n");
      EXPECT_EQ(ReadFileBytes(name), image);
      const Finished previewed =
          RunPiped({"--dry-run", "--apply", "-", name}, Rewritten(edited, r.picks, r.rewrite));
      EXPECT_EQ(previewed.status, 0) << previewed.errors;
      EXPECT_EQ(previewed.output, expected_report);
    }
  }
  // Each rewrite met a cell it rewrites.
  EXPECT_EQ(rewritten_cells.size(), std::size(rewrites));
}

// --- Refused plans: nothing changes ------------------------------------------

struct RefusalCase {
  const char* what;
  std::string demo;
  std::string location;
  int column;
  std::string value;
  std::string error;  // after "plan.csv line N: "
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class PlanRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PlanRefusalTest, RefusesTheRowAndChangesNothing) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  const Bytes image = DemoBytes(c.demo);
  const std::string name = dir.Write(c.demo, image);
  const std::string listed = RunPiped({"--list", "--csv", name}, "").output;
  std::string plan = Edited(listed, c.location, c.column, c.value);
  // One good edit beside it: refused with the rest.
  const std::string good_location = c.demo == "radio.910" ? "system 1 group 1" : "system 1 group 3";
  if (good_location != c.location) {
    plan = Edited(plan, good_location, c.demo == "radio.910" ? 2 : 5, "903");
  }
  WriteText(dir.Path() + "/plan.csv", plan);
  // The line of the row: the header is line 1, each line end before the
  // row's start one more.
  int line = 1;
  const std::size_t row = plan.find("\r\n" + (c.column == 0 ? c.value : c.location) + ",");
  ASSERT_NE(row, std::string::npos);
  line += static_cast<int>(
      std::count(plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(row) + 2, '\n'));
  for (const bool dry_run : {false, true}) {
    std::vector<std::string> arguments = {"--apply", dir.Path() + "/plan.csv", name};
    if (dry_run) arguments.insert(arguments.begin(), "--dry-run");
    const Finished applied = RunPiped(arguments, "");
    EXPECT_EQ(applied.status, 1);
    EXPECT_EQ(applied.output, "");
    EXPECT_EQ(applied.errors,
              dir.Path() + "/plan.csv line " + std::to_string(line) + ": " + c.error + "\r\n");
    EXPECT_EQ(ReadFileBytes(name), image);
    std::vector<std::string> names = {c.demo, "plan.csv"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FileNamesIn(dir.Path()), names);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PlanRefusalTest,
    ::testing::Values(
        RefusalCase{"above the band", "radio.910", "system 1 group 3", 2, "929",
                    "system 1 group 3: 929: Invalid Freq. out of range."},
        RefusalCase{"zero", "radio.910", "system 1 group 3", 2, "0",
                    "system 1 group 3: 0: Invalid Freq. out of range."},
        RefusalCase{"between two steps", "kpg49d.dat", "system 1 group 1", 7, "902.00625",
                    "system 1 group 1: 902.00625: Invailid Freq. Not a 12.5kc step."},
        RefusalCase{"more decimals than the file holds", "radio.910", "system 1 group 3", 2,
                    "915.00001", "system 1 group 3: 915.00001: not a frequency in MHz"},
        RefusalCase{"a sign", "kpg35d.dat", "system 1 group 1", 5, "+915",
                    "system 1 group 1: +915: not a frequency in MHz"},
        RefusalCase{"a read-only cell edited", "radio.910", "system 1 group 3", 9, "07",
                    "system 1 group 3: flags_hex 07: read-only column differs from the file"},
        RefusalCase{"a value column of the other family", "radio.910", "system 1 group 3", 5, "915",
                    "system 1 group 3: receive_mhz 915: this file has no such frequency"},
        RefusalCase{"a group the system lacks", "radio.910", "system 1 group 3", 0,
                    "system 1 group 77", "system 1 group 77: Group Not found."},
        RefusalCase{"a number the editor takes for no group", "kpg49d.dat", "system 1 group 3", 0,
                    "system 1 group 241", "system 1 group 241: Invalid Group Number."},
        RefusalCase{"no such system", "kpg49d.dat", "system 1 group 3", 0, "system 40 group 1",
                    "system 40 group 1: no such record in the file"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return TestName(info.param.what); });

// --- Command lines and plans that are not plans -------------------------------

TEST(PlanCommandLineTest, MisuseIsAUsageErrorAndOpensNothing) {
  TempDir dir;
  const std::string name = dir.Write("radio.900", DemoBytes("radio.900"));
  const std::string plan = dir.Path() + "/plan.csv";
  const std::string other = dir.Path() + "/radio.910";
  WriteText(plan, "location\r\n");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--apply", plan, name},
                                                    {"--apply", plan},
                                                    {"--apply"},
                                                    {"--list", "--apply", plan, other},
                                                    {"--csv", "--apply", plan, other},
                                                    {other, "--apply", plan}}) {
    const Finished run = RunPiped(arguments, "");
    EXPECT_EQ(run.status, 2) << arguments.size();
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("rfretune: "), std::string::npos);
  }
  const Finished run = RunPiped({"--apply", plan, name}, "");
  EXPECT_EQ(run.errors,
            "rfretune: --apply takes .910, .DAT and .810 files, whose frequencies are stored as "
            "frequencies (see rfretune --help)\r\n");
  EXPECT_EQ(FileNamesIn(dir.Path()), (std::vector<std::string>{"plan.csv", "radio.900"}));
}

TEST(PlanCommandLineTest, APlanThatCannotBeReadIsRefusedByName) {
  TempDir dir;
  const Bytes image = DemoBytes("radio.910");
  dir.Write("radio.910", image);
  fs::create_directory(dir.Path() + "/folder.csv");
  WriteText(dir.Path() + "/zero-byte.csv", std::string("location\r\nsystem 1\0group 1\r\n", 27));
  WriteText(dir.Path() + "/latin1.csv", "location\r\nsyst\xe8m 1\r\n");
  WriteText(dir.Path() + "/quote.csv", "location\r\n\"system 1 group 1\r\n");
  WriteText(dir.Path() + "/wide.csv", "location\r\nsystem 1 group 1,,\r\nsystem 1,x\r\n");
  const struct {
    const char* plan;
    const char* error;
  } cases[] = {
      {"missing.csv", "Cannot read plan missing.csv: no such file"},
      {"folder.csv", "Cannot read plan folder.csv: "},
      {"zero-byte.csv", "zero-byte.csv line 2: "},
      {"latin1.csv", "latin1.csv line 2: "},
      {"quote.csv", "quote.csv line 2: "},
      {"wide.csv", "wide.csv line 3: "},
  };
  for (const auto& c : cases) {
    const Finished run =
        RunPiped({"--apply", dir.Path() + "/" + c.plan, dir.Path() + "/radio.910"}, "");
    EXPECT_EQ(run.status, 1) << c.plan;
    const std::string error = c.error;
    const std::string expected = error.rfind("Cannot", 0) == 0
                                     ? "Cannot read plan " + dir.Path() + "/" + error.substr(17)
                                     : dir.Path() + "/" + error;
    EXPECT_EQ(run.errors.rfind(expected, 0), 0u) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(ReadFileBytes(dir.Path() + "/radio.910"), image);
  }
}

#if !defined(_WIN32)
// A FIFO is refused at once rather than waited on.
TEST(PlanCommandLineTest, AFifoIsNotReadAsAPlan) {
  TempDir dir;
  const Bytes image = DemoBytes("radio.910");
  const std::string name = dir.Write("radio.910", image);
  const std::string fifo = dir.Path() + "/plan.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Finished run = RunPiped({"--apply", fifo, name}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "Cannot read plan " + fifo + ": Not a regular file\r\n");
  EXPECT_EQ(ReadFileBytes(name), image);
}
#endif

// A spreadsheet in a locale with a decimal comma writes ';' between cells
// and a comma in the numbers it took for numbers.
TEST(PlanCommandLineTest, ASemicolonPlanTakesDecimalCommas) {
  TempDir dir;
  const Bytes image = DemoBytes("kpg49d.dat");
  const std::string name = dir.Write("kpg49d.dat", image);
  const std::string plan =
      "\xEF\xBB\xBFlocation;receive_mhz;transmit_mhz;receive_attribute_hex\n"
      "system 1 group 1;935.12500;\"896,125\";33\n"
      "system 1 group 2;915,5;;33\n";
  const Finished applied = RunPiped({"--apply", "-", name}, plan);
  ASSERT_EQ(applied.status, 0) << applied.errors;
  EXPECT_EQ(applied.output,
            "system 1 group 2: receive 937.50000 MHz -> 915.50000 MHz\r\n"
            "system 1 group 2: receive attribute 51 -> 50\r\n"
            "1 frequency set.\r\n");
}

}  // namespace
}  // namespace rfretune
