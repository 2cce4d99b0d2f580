// The listing (--list) and the preview (--dry-run) of the built program:
// the preview against what the real batch then does to the same file, over
// every demo file and every seed of the fuzz corpus; whole listings of small
// files of each family compared with their expected text; and the CSV of
// both read back by an RFC 4180 reader.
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
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/dat/dat_fixtures.h"
#include "formats/dat/dat_layout.h"
#include "formats/kpg16d/kpg16d_fixtures.h"
#include "formats/kpg16d/kpg16d_layout.h"
#include "formats/kpg25d/kpg25d_fixtures.h"
#include "formats/kpg25d/kpg25d_layout.h"
#include "formats/kpg5d/kpg5d_fixtures.h"
#include "formats/kpg5d/kpg5d_layout.h"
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
using testing::kCorpusFamilies;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;
using testing::UnwritableFile;

// --- An RFC 4180 reader ----------------------------------------------------

using CsvTable = std::vector<std::vector<std::string>>;

// Rows end in "\r\n", the last one too; a field is bare (no quote, comma or
// line end in it) or quoted, with a quote inside written twice. Nothing for
// text that breaks any of this.
std::optional<CsvTable> ReadCsv(const std::string& text) {
  CsvTable rows;
  std::vector<std::string> row;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string field;
    if (text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '"') {
          if (at + 1 >= text.size() || text[at + 1] != '"') break;
          ++at;
        }
        field += text[at];
      }
      ++at;
    } else {
      for (; at < text.size() && text[at] != ',' && text[at] != '\r'; ++at) {
        if (text[at] == '"' || text[at] == '\n') return std::nullopt;
        field += text[at];
      }
    }
    row.push_back(field);
    if (text.compare(at, 2, "\r\n") == 0) {
      rows.push_back(row);
      row.clear();
      at += 2;
    } else if (at < text.size() && text[at] == ',') {
      ++at;
    } else {
      return std::nullopt;
    }
  }
  if (!row.empty()) return std::nullopt;
  return rows;
}

TEST(CsvReaderTest, ReadsQuotedFieldsAndRefusesBrokenRows) {
  EXPECT_EQ(ReadCsv(""), CsvTable{});
  EXPECT_EQ(ReadCsv("a,,\"b,\"\"c\"\"\r\nd\"\r\ne,f\r\n"),
            (CsvTable{{"a", "", "b,\"c\"\r\nd"}, {"e", "f"}}));
  for (const char* broken :
       {"a,b", "a\nb\r\n", "a,\"b\r\n", "a\"b\r\n", "\"a\"b\r\n", "a\rb\r\n"}) {
    EXPECT_EQ(ReadCsv(broken), std::nullopt) << broken;
  }
}

// The index of each column of a header row.
std::map<std::string, std::size_t> Columns(const std::vector<std::string>& header) {
  std::map<std::string, std::size_t> columns;
  for (std::size_t k = 0; k < header.size(); ++k) columns[header[k]] = k;
  return columns;
}

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "48 8F" as the bytes it names: pairs of upper-case hex digits, one blank
// between pairs.
std::optional<Bytes> HexBytes(const std::string& text) {
  if (text.size() % 3 != 2) return std::nullopt;
  Bytes bytes;
  for (std::size_t at = 0; at < text.size(); at += 3) {
    if (!IsUpperHexDigit(text[at]) || !IsUpperHexDigit(text[at + 1]) ||
        (at + 2 < text.size() && text[at + 2] != ' ')) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// Megahertz written with exactly `decimals` decimals: "935.12500".
bool IsMhz(const std::string& text, std::size_t decimals) {
  const std::size_t point = text.find('.');
  return point != std::string::npos && point > 0 && text.size() == point + 1 + decimals &&
         text.find_first_not_of("0123456789.") == std::string::npos &&
         text.find('.', point + 1) == std::string::npos;
}

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// --- The files: demo files and the fuzz seed corpus ------------------------

struct DataFileCase {
  std::string name;    // for the test's name
  std::string ending;  // ".910", ".dat", ...
  Bytes image;
  // A type no longer converted, or a .DAT file of neither variant.
  bool refused = false;
};

Bytes ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool Refused(const std::string& ending, const Bytes& image) {
  if (ending == ".B90" || ending == ".F90") return true;
  const ByteImage bytes(image);
  return (ending == ".DAT" || ending == ".dat") && RecognizeDatVariant(bytes) == nullptr;
}

std::vector<DataFileCase> DataFileCases() {
  std::vector<DataFileCase> cases;
  for (const fs::path& path : FilesIn(RFRETUNE_DEMO_DIR)) {
    const std::string ending = path.extension().string();
    const Bytes image = ReadWhole(path);
    cases.push_back({"demo " + path.filename().string(), ending, image, Refused(ending, image)});
  }
  for (const std::string family : kCorpusFamilies) {
    for (const fs::path& path : FilesIn(fs::path(RFRETUNE_CORPUS_DIR) / family)) {
      const Bytes entry = ReadWhole(path);
      const fuzz::FuzzInput input = fuzz::DecodeFuzzInput(entry.data(), entry.size());
      const std::string ending = CorpusEnding(family, entry, input);
      cases.push_back({family + " " + path.filename().string() + " " + ending, ending, input.image,
                       Refused(ending, input.image)});
    }
  }
  // .DAT files of neither variant: a demo file with another signature, and
  // one too short to hold a signature at all.
  Bytes neither = ReadWhole(fs::path(RFRETUNE_DEMO_DIR) / "kpg49d.dat");
  if (neither.size() > kDatSignatureOffset) neither[kDatSignatureOffset] = '3';
  cases.push_back({"neither variant", ".DAT", neither, true});
  cases.push_back({"no signature", ".DAT", Bytes{0x00, 0x00, 0x00, '4'}, true});
  return cases;
}

void PrintTo(const DataFileCase& c, std::ostream* out) { *out << c.name; }

std::string TestName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

TEST(DataFileCasesTest, EveryDemoFileAndEveryFamilysSeedsAreFound) {
  const std::vector<DataFileCase> cases = DataFileCases();
  EXPECT_FALSE(FilesIn(RFRETUNE_DEMO_DIR).empty());
  for (const std::string family : kCorpusFamilies) {
    EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const DataFileCase& c) {
      return c.name.rfind(family + " ", 0) == 0;
    })) << family;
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

class PreviewMatchesRunTest : public ::testing::TestWithParam<DataFileCase> {};

TEST_P(PreviewMatchesRunTest, PreviewNamesExactlyTheBytesTheBatchChanges) {
  const DataFileCase& c = GetParam();
  TempDir dir;
  const std::string name = dir.Write("data" + c.ending, c.image);
  const Finished preview = RunPiped({"--dry-run", "--csv", name}, "");
  ASSERT_EQ(ReadFileBytes(name), c.image) << "the preview changed its file";
  ASSERT_EQ(FilesIn(dir.Path()).size(), 1u) << "the preview left a file beside it";

  // Empty input: the mode question of .910 and .DAT files takes the batch.
  const Finished run = RunPiped({"--no-backup", name}, "");
  const Bytes after = ReadFileBytes(name);
  if (c.refused) {
    EXPECT_EQ(preview.status, 1);
    EXPECT_EQ(preview.output, "");
    EXPECT_NE(preview.errors, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(after, c.image);
    return;
  }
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
}

INSTANTIATE_TEST_SUITE_P(DemoAndCorpus, PreviewMatchesRunTest, ::testing::ValuesIn(DataFileCases()),
                         [](const ::testing::TestParamInfo<DataFileCase>& info) {
                           return TestName(info.param.name);
                         });

// --- A field that two locations show ----------------------------------------

// System 2's records begin at system 1's second record, so its first two
// records are system 1's last two: one field, shown at two locations, is
// one line naming both and one change in the summary, as the batch moves
// it once.
TEST(PreviewSharedFieldTest, OneLineNamesEveryLocationAndTheSummaryCountsItOnce) {
  TempDir dir;
  const Bytes image = Kpg25dImage(181)
                          .AddSystem(0, 105, {{1, 39489, 0x00}, {2, 39568, 0x06}, {3, 39488, 0x00}})
                          .AddSystem(1, 124, {{2, 39568, 0x06}, {3, 39488, 0x00}, {4, 39808, 0x00}})
                          .Bytes();
  const std::string name = dir.Write("shared.910", image);

  const Finished text = RunPiped({"--dry-run", name}, "");
  EXPECT_EQ(text.status, 0) << text.errors;
  EXPECT_EQ(text.output, WithCrLf("system 1 group 1: frequency 935.0125 MHz -> 927.0125 MHz\n"
                                  "system 1 group 2, system 2 group 2: frequency 936.0000 MHz -> "
                                  "907.0000 MHz\n"
                                  "system 1 group 2, system 2 group 2: flags 0x06 -> 0x04\n"
                                  "system 2 group 4: frequency 939.0000 MHz -> 926.0000 MHz\n"
                                  "3 frequencies and 1 other byte would change.\n"));

  const Finished csv = RunPiped({"--dry-run", "--csv", name}, "");
  EXPECT_EQ(csv.status, 0) << csv.errors;
  EXPECT_EQ(
      csv.output,
      WithCrLf("location,field,offset,old_hex,new_hex,old_mhz,new_mhz,old_code,new_code,"
               "mhz_derived,outside_band\n"
               "system 1 group 1,frequency,106,41 9A,C1 97,935.0125,927.0125,39489,38849,,\n"
               "system 1 group 2; system 2 group 2,frequency,125,90 9A,80 91,936.0000,"
               "907.0000,39568,37248,,\n"
               "system 1 group 2; system 2 group 2,flags,133,06,04,,,,,,\n"
               "system 2 group 4,frequency,163,80 9B,70 97,939.0000,926.0000,39808,38768,,\n"));
  EXPECT_EQ(ReadFileBytes(name), image);

  // The real run counts the same three moves.
  const Finished run = RunPiped({"--no-backup", name}, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Processing Complete. 3 Change(s) made."), std::string::npos)
      << run.output;
}

// --- Whole listings of small files of each family --------------------------

DatRecordSpec DatRecord(const DatVariantDescription& variant, std::uint8_t group,
                        std::string_view receive, std::string_view transmit,
                        std::uint8_t receive_attribute = kDatAttributeAfter,
                        std::uint8_t transmit_attribute = kDatAttributeAfter) {
  return {group, DatCode(variant, receive), DatCode(variant, transmit), receive_attribute,
          transmit_attribute};
}

// "record R code C: TEXT" for every code from record `record`, code `code`
// on, of a layout of `records` records of `codes` codes.
std::string CodeLines(int record, int code, int records, int codes, const std::string& text) {
  std::string lines;
  for (; record <= records; ++record, code = 1) {
    for (; code <= codes; ++code) {
      lines +=
          "record " + std::to_string(record) + " code " + std::to_string(code) + ": " + text + "\n";
    }
  }
  return lines;
}

const std::string kOutsideBand = " (outside 902-928 MHz)";
const std::string kCodeOutside = "frequency outside the file [partly outside the file]";

struct GoldenCase {
  const char* name;
  const char* ending;
  Bytes (*build)();
  std::string expected;  // "\n" for each "\r\n"
};

const GoldenCase kGoldenCases[] = {
    {"Tk431FreeBlockAndFileCutInASlotsFlags", ".900",
     [] {
       // Block 1 free; block 2 cut after the flag byte of slot 4, so that
       // slots 5 to 10 lose theirs; blocks 3 to 16 lie past the end.
       Bytes bytes = Kpg16dImage(6721, 0x00, 0x5AA5)
                         .SetMarker(0, 0xFF)
                         .SetSlot(1, 1, 4080, 0x12)
                         .SetSlot(1, 2, 6081, 0x00)
                         .Bytes();
       bytes.resize(Kpg16dBlockOffset(1) + Kpg16dBlock::SlotFlags(5));
       return bytes;
     },
     "KPG16D file of a TK-431\n"
     "block 1: free block\n"
     "block 2 slot 1: frequency code 4080 (902.0000 MHz, derived), flags 0x12\n"
     "block 2 slot 2: frequency code 6081 (927.0125 MHz, derived), flags 0x00\n"
     "block 2 slot 3: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags 0x00\n"
         "block 2 slot 4: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags 0x00\n"
         "block 2 slot 5: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 6: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 7: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 8: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 9: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "block 2 slot 10: frequency code 6721 (935.0125 MHz, derived)" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "blocks 3 to 16: outside the file\n"},
    {"Tk941EmptyTrunkedAndCutSystems", ".910",
     [] {
       // System 4's second record loses its flag byte to the end of the
       // file, its third record the whole record, group number included.
       return Kpg25dImage(186)
           .AddSystem(0, 105, {{1, 39489, 0x00}, {2, 38928, 0x02}})
           .AddSystem(2, 143, {{1, 0xFF10, 0x00}})
           .AddSystem(3, 162, {{7, 36848, 0x06}, {8, 39568, 0x04}, {9, 39568, 0x04}})
           .Bytes();
     },
     "KPG25D file of a TK-941\n"
     "system 1 group 1: frequency 935.0125 MHz" +
         kOutsideBand +
         ", flags 0x00\n"
         "system 1 group 2: frequency 928.0000 MHz, flags 0x02\n"
         "system 2: empty system\n"
         "system 3: trunked system\n"
         "system 3 group 1: frequency 1257.6000 MHz" +
         kOutsideBand +
         ", flags 0x00 [trunked system]\n"
         "system 4 group 7: frequency 902.0000 MHz, flags 0x06\n"
         "system 4 record 2: frequency 936.0000 MHz" +
         kOutsideBand +
         ", flags outside the file [partly outside the file]\n"
         "system 4 record 3: frequency outside the file, flags outside the file [partly outside "
         "the file]\n"
         "systems 5 to 32: empty system\n"},
    {"Tk940SystemsWithoutGroups", ".810",
     [] {
       // System 2 points before the start of the file; system 3 counts no
       // groups.
       return Kpg25dImage(124)
           .AddSystem(0, 105, {{3, 32768, 0x00}})
           .SetPointerBytes(1, 0x00, 0x01)
           .AddSystem(2, 124, {})
           .Bytes();
     },
     "KPG25D file of a TK-940\n"
     "system 1 group 3: frequency 851.0000 MHz" +
         kOutsideBand +
         ", flags 0x00\n"
         "systems 2 to 3: no groups\n"
         "systems 4 to 32: empty system\n"},
    {"Tk941FileCutInItsSystemTable", ".910",
     [] {
       // 60 bytes: the pointers of systems 1 to 26 and no group count.
       return Kpg25dImage(60).AddSystem(0, 105, {{1, 39489, 0x00}}).Bytes();
     },
     "KPG25D file of a TK-941\n"
     "system 1: outside the file\n"
     "systems 2 to 26: empty system\n"
     "systems 27 to 32: outside the file\n"},
    {"Kpg49dTrunkedNotANumberAndCutSystems", ".DAT",
     [] {
       const DatVariantDescription& v = kKpg49dDescription;
       DatImage image(v, 318);
       image
           .AddSystem(1, 120,
                      {DatRecord(v, 1, "935.1250", "902.0000", 51, 50),
                       DatRecord(v, 2, "927.9875", "896.1250")})
           .AddSystem(3, 200, {DatRecord(v, 5, "936.0000", "897.0000", 51, 51)},
                      /*trunked=*/true)
           // Record 2 of system 4 ends past the end of the file, after its
           // receive frequency; record 3 lies wholly past it.
           .AddSystem(
               4, 250,
               {DatRecord(v, 7, "851.0125", "806.0125"), DatRecord(v, 8, "927.9875", "896.1250"),
                DatRecord(v, 9, "927.9875", "896.1250")})
           // System 5's group count lies past the end.
           .AddSystem(5, 400, {});
       // A nibble that is no decimal digit.
       image.SetByte(DatFrequencyOffset(image.RecordOrigin(1, 1), DatRole::kReceive), 0x5A);
       return image.Bytes();
     },
     "KPG49D file of a TK-481 or TK-981\n"
     "system 1 group 1: receive 935.12500 MHz" +
         kOutsideBand +
         ", transmit 902.00000 MHz, receive attribute 51, transmit attribute 50\n"
         "system 1 group 2: receive 5A 87 79 92 (not a number), transmit 896.12500 MHz" +
         kOutsideBand +
         ", receive attribute 50, transmit attribute 50\n"
         "system 2: empty system\n"
         "system 3: trunked system\n"
         "system 3 group 5: receive 936.00000 MHz" +
         kOutsideBand + ", transmit 897.00000 MHz" + kOutsideBand +
         ", receive attribute 51, transmit attribute 51 [trunked system]\n"
         "system 4 group 7: receive 851.01250 MHz" +
         kOutsideBand + ", transmit 806.01250 MHz" + kOutsideBand +
         ", receive attribute 50, transmit attribute 50\n"
         "system 4 record 2: receive 927.98750 MHz, transmit outside the file, receive attribute "
         "outside the file, transmit attribute outside the file [partly outside the file]\n"
         "system 4 record 3: receive outside the file, transmit outside the file, receive "
         "attribute outside the file, transmit attribute outside the file [partly outside the "
         "file]\n"
         "system 5: outside the file\n"
         "systems 6 to 32: empty system\n"},
    {"Kpg35dTrunkedSystemWithoutGroups", ".DAT",
     [] {
       const DatVariantDescription& v = kKpg35dDescription;
       return DatImage(v, 220)
           .AddSystem(1, 180, {DatRecord(v, 1, "937.5000", "898.7625")})
           .AddSystem(2, 300, {}, /*trunked=*/true)
           .AddSystem(3, 300, {})
           .Bytes();
     },
     "KPG35D file of a TK-481\n"
     "system 1 group 1: receive 937.5000 MHz" +
         kOutsideBand + ", transmit 898.7625 MHz" + kOutsideBand +
         "\n"
         "system 2: trunked system\n"
         "system 3: no groups\n"
         "systems 4 to 32: empty system\n"},
    {"Tk930WholeFile", ".B80",
     [] {
       return Kpg5dImage(Kpg5dLayoutOf(Kpg5dModel::kTk930), 31713, 0x5AA5)
           .SetCode(0, 1, 35792)
           .SetCode(0, 2, 33232)
           .Bytes();
     },
     "KPG5D file of a TK-930\n"
     "record 1 code 1: frequency code 31713 (851.0125 MHz, derived)" +
         kOutsideBand +
         "\n"
         "record 1 code 2: frequency code 35792 (902.0000 MHz, derived)\n"
         "record 1 code 3: frequency code 33232 (870.0000 MHz, derived)" +
         kOutsideBand + "\n" +
         CodeLines(1, 4, 6, 4, "frequency code 31713 (851.0125 MHz, derived)" + kOutsideBand)},
    {"Tk930HdFileCutInACode", ".F80",
     [] {
       const Kpg5dLayout& layout = Kpg5dLayoutOf(Kpg5dModel::kTk930Hd);
       Bytes bytes = Kpg5dImage(layout, 33000, 0x5AA5).SetCode(0, 0, 36600).Bytes();
       bytes.resize(Kpg5dCodeOffset(layout, 0, 3) + 1);
       return bytes;
     },
     "KPG5D file of a TK-930HD\n"
     "record 1 code 1: frequency code 36600 (912.1000 MHz, derived)\n"
     "record 1 code 2: frequency code 33000 (867.1000 MHz, derived)" +
         kOutsideBand +
         "\n"
         "record 1 code 3: frequency code 33000 (867.1000 MHz, derived)" +
         kOutsideBand + "\n" + CodeLines(1, 4, 10, 10, kCodeOutside)},
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class ListingGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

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

INSTANTIATE_TEST_SUITE_P(Families, ListingGoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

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

// A TK-941 file of 32 systems of 64 records, every frequency outside the
// band: its listing and its preview are well over 64 KiB, more than a
// pipe holds.
Bytes LargeTk941File() {
  constexpr std::int64_t kFirst = 105;
  constexpr int kRecords = 64;
  constexpr std::int64_t kSpacing = kRecords * kKpg25dRecordSize;
  static_assert(kFirst + 31 * kSpacing + kKpg25dPointerBase <= 0xFFFF);
  std::vector<Kpg25dRecordSpec> records;
  for (int k = 0; k < kRecords; ++k) {
    records.push_back({static_cast<std::uint8_t>(k + 1), static_cast<std::uint16_t>(39489 + k),
                       static_cast<std::uint8_t>(k % 8)});
  }
  Kpg25dImage image(static_cast<std::size_t>(kFirst + 32 * kSpacing));
  for (int slot = 0; slot < 32; ++slot) image.AddSystem(slot, kFirst + slot * kSpacing, records);
  return image.Bytes();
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
  for (const fs::path& path : FilesIn(RFRETUNE_DEMO_DIR)) demos.insert(path.filename().string());
  std::set<std::string> cases;
  for (const CsvCase& c : kCsvCases) cases.insert(c.demo);
  EXPECT_EQ(cases, demos);
}

bool IsPackedDecimal(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](std::uint8_t b) { return (b >> 4) <= 9 && (b & 0xF) <= 9; });
}

// The checks every CSV of a listing or preview passes: one header, rows as
// wide as it, hex columns of whole bytes, MHz columns with the file's
// decimals, present exactly where their hex reads as a number.
void CheckCsv(const std::string& csv, const std::vector<std::string>& header, int decimals,
              bool packed_decimal, const std::vector<std::string>& record_hex) {
  const std::optional<CsvTable> rows = ReadCsv(csv);
  ASSERT_TRUE(rows.has_value()) << csv;
  ASSERT_FALSE(rows->empty());
  ASSERT_EQ(rows->front(), header);
  auto column = Columns(header);
  const bool listing = column.count("state") != 0;
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const std::vector<std::string>& row = (*rows)[r];
    SCOPED_TRACE("row " + std::to_string(r) + ": " + row[0]);
    ASSERT_EQ(row.size(), header.size());
    EXPECT_NE(row[0], "") << "a row without its location";
    // Each MHz column with the hex column of its bytes.
    std::vector<std::pair<std::string, std::string>> values;
    if (listing) {
      values = {{"frequency_mhz", "frequency_hex"},
                {"receive_mhz", "receive_hex"},
                {"transmit_mhz", "transmit_hex"}};
    } else {
      const bool frequency = row[column["field"]] == "frequency" ||
                             row[column["field"]] == "receive" ||
                             row[column["field"]] == "transmit";
      values = {{"old_mhz", "old_hex"}, {"new_mhz", "new_hex"}};
      EXPECT_NE(row[column["old_hex"]], "");
      EXPECT_NE(row[column["new_hex"]], "");
      if (!frequency) {
        EXPECT_EQ(row[column["old_mhz"]], "");
        EXPECT_EQ(row[column["new_mhz"]], "");
        values.clear();
      }
    }
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (header[k].ends_with("_hex") && !row[k].empty()) {
        EXPECT_TRUE(HexBytes(row[k]).has_value()) << header[k] << " " << row[k];
      }
    }
    for (const auto& [mhz_column, hex_column] : values) {
      const std::string& value = row[column[mhz_column]];
      const std::optional<Bytes> bytes = HexBytes(row[column[hex_column]]);
      const bool number = bytes && (!packed_decimal || IsPackedDecimal(*bytes));
      EXPECT_EQ(!value.empty(), number) << mhz_column << " " << value;
      if (!value.empty()) {
        EXPECT_TRUE(IsMhz(value, static_cast<std::size_t>(decimals))) << mhz_column << " " << value;
      }
    }
    // A record line fills its family's hex columns; a system or block line
    // fills none.
    if (listing && row[column["state"]] != "partly outside the file") {
      const bool record = row[0].find(" group ") != std::string::npos ||
                          row[0].find(" record ") != std::string::npos ||
                          row[0].find(" slot ") != std::string::npos ||
                          row[0].find(" code ") != std::string::npos;
      for (const std::string& hex : record_hex) {
        EXPECT_EQ(!row[column[hex]].empty(), record) << hex;
      }
    }
  }
}

const std::vector<std::string> kListingHeader = {
    "location",      "state",       "frequency_mhz",         "frequency_code",
    "frequency_hex", "receive_mhz", "receive_hex",           "transmit_mhz",
    "transmit_hex",  "flags_hex",   "receive_attribute_hex", "transmit_attribute_hex",
    "mhz_derived",   "outside_band"};
const std::vector<std::string> kPreviewHeader = {
    "location", "field",    "offset",   "old_hex",     "new_hex",     "old_mhz",
    "new_mhz",  "old_code", "new_code", "mhz_derived", "outside_band"};

class CsvTest : public ::testing::TestWithParam<std::tuple<CsvCase, bool>> {};

TEST_P(CsvTest, ReadsBackAsOneTable) {
  const auto& [c, preview] = GetParam();
  const std::string name = std::string(RFRETUNE_DEMO_DIR) + "/" + c.demo;
  const Finished run = RunPiped({preview ? "--dry-run" : "--list", "--csv", name}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  const bool dat = std::string(c.demo).ends_with(".dat");
  CheckCsv(run.output, preview ? kPreviewHeader : kListingHeader, c.decimals, dat, c.record_hex);
  EXPECT_GT(ReadCsv(run.output).value_or(CsvTable{}).size(), 1u) << "no rows";
}

INSTANTIATE_TEST_SUITE_P(DemoFiles, CsvTest,
                         ::testing::Combine(::testing::ValuesIn(kCsvCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CsvCase, bool>>& info) {
                           return TestName(std::get<0>(info.param).demo) +
                                  (std::get<1>(info.param) ? "_preview" : "_listing");
                         });

// A .DAT frequency whose bytes are no decimal number has its hex and no MHz;
// a record cut by the end of the file has neither for the fields it lost.
TEST(CsvFixtureTest, FrequencyThatIsNoNumberHasHexAndNoMhz) {
  TempDir dir;
  const GoldenCase& kpg49d = kGoldenCases[4];
  ASSERT_STREQ(kpg49d.name, "Kpg49dTrunkedNotANumberAndCutSystems");
  const std::string name = dir.Write("data.DAT", kpg49d.build());
  const Finished run = RunPiped({"--list", "--csv", name}, "");
  ASSERT_EQ(run.status, 0) << run.errors;
  CheckCsv(run.output, kListingHeader, 5, true, {"receive_hex"});
  const CsvTable rows = ReadCsv(run.output).value_or(CsvTable{});
  ASSERT_GT(rows.size(), 7u);
  auto column = Columns(kListingHeader);
  const std::vector<std::string>& not_a_number = rows[2];
  EXPECT_EQ(not_a_number[0], "system 1 group 2");
  EXPECT_EQ(not_a_number[column["receive_hex"]], "5A 87 79 92");
  EXPECT_EQ(not_a_number[column["receive_mhz"]], "");
  EXPECT_EQ(not_a_number[column["transmit_mhz"]], "896.12500");
  const std::vector<std::string>& cut = rows[7];
  EXPECT_EQ(cut[0], "system 4 record 2");
  EXPECT_EQ(cut[column["state"]], "partly outside the file");
  EXPECT_EQ(cut[column["receive_mhz"]], "927.98750");
  EXPECT_EQ(cut[column["transmit_hex"]], "");
  EXPECT_EQ(cut[column["transmit_mhz"]], "");
}

// Whole CSV rows of small files, written out from the layouts: the columns
// that say "yes" (mhz_derived, outside_band) beside rows that leave them
// empty, in the listing and in the preview, whose columns speak of the new
// value. Codes are steps of 12.5 kHz stored low byte first; 902.0000 MHz is
// code 4080 for the TK-431, 35792 for the TK-930 and 36848 for the TK-940.
struct CsvRowsCase {
  const char* name;
  const char* ending;
  Bytes (*build)();
  // Rows that the CSV of --list and of --dry-run holds, each whole, without
  // its "\r\n".
  std::vector<std::string> listing_rows;
  std::vector<std::string> preview_rows;
};

const CsvRowsCase kCsvRowsCases[] = {
    {"Tk431DerivedCodes",
     ".900",
     [] {
       // Block 1: slot 1 moves by the normal shift, slot 2 (flags 0x12) by
       // the alternative one, which clears flag 0x02; slot 3 and every other
       // slot stay at 4080, 902.0000 MHz.
       return Kpg16dImage(4080, 0x00, 0x5AA5)
           .SetSlot(0, 1, 6721, 0x00)
           .SetSlot(0, 2, 6721, 0x12)
           .Bytes();
     },
     {"block 1 slot 1,,935.0125,6721,41 1A,,,,,00,,,yes,yes",
      "block 1 slot 2,,935.0125,6721,41 1A,,,,,12,,,yes,yes",
      "block 1 slot 3,,902.0000,4080,F0 0F,,,,,00,,,yes,"},
     {"block 1 slot 1,frequency,32,41 1A,C1 17,935.0125,927.0125,6721,6081,yes,",
      "block 1 slot 2,frequency,34,41 1A,F1 0F,935.0125,902.0125,6721,4081,yes,",
      "block 1 slot 2,flags,93,12,10,,,,,,"}},
    {"Tk930DerivedCodes",
     ".B80",
     [] {
       // Codes at offsets 150, 152, 154, ...: the first two in the two source
       // ranges, the third just above them; the rest stay at 35792.
       return Kpg5dImage(Kpg5dLayoutOf(Kpg5dModel::kTk930), 35792, 0x5AA5)
           .SetCode(0, 0, 31713)
           .SetCode(0, 1, 33231)
           .SetCode(0, 2, 33232)
           .Bytes();
     },
     {"record 1 code 1,,851.0125,31713,E1 7B,,,,,,,,yes,yes",
      "record 1 code 2,,869.9875,33231,CF 81,,,,,,,,yes,yes",
      "record 1 code 3,,870.0000,33232,D0 81,,,,,,,,yes,yes",
      "record 1 code 4,,902.0000,35792,D0 8B,,,,,,,,yes,"},
     {"record 1 code 1,frequency,150,E1 7B,D1 8B,851.0125,902.0125,31713,35793,yes,",
      "record 1 code 2,frequency,152,CF 81,EF 93,869.9875,927.9875,33231,37871,yes,"}},
    {"Tk940MhzReadFromTheFile",
     ".810",
     [] {
       // Records from offset 105 on: 870.1875 MHz moves to 928.1875, still
       // outside the band; 851.0000 moves to 902.0000; 870.2000 stays.
       return Kpg25dImage(162)
           .AddSystem(0, 105, {{1, 34303, 0x00}, {2, 32768, 0x02}, {3, 34304, 0x00}})
           .Bytes();
     },
     {"system 1 group 1,,870.1875,34303,FF 85,,,,,00,,,,yes",
      "system 1 group 3,,870.2000,34304,00 86,,,,,00,,,,yes"},
     {"system 1 group 1,frequency,106,FF 85,1F 98,870.1875,928.1875,34303,38943,,yes",
      "system 1 group 2,frequency,125,00 80,F0 8F,851.0000,902.0000,32768,36848,,"}},
    {"Kpg49dOneFrequencyOutsideTheBand",
     ".DAT",
     [] {
       const DatVariantDescription& v = kKpg49dDescription;
       return DatImage(v, 200)
           .AddSystem(
               1, 120,
               {DatRecord(v, 1, "935.1250", "902.0000"), DatRecord(v, 2, "927.9875", "902.0125")})
           .Bytes();
     },
     {"system 1 group 1,,,,,935.12500,00 25 51 93,902.00000,00 00 20 90,,32,32,,yes",
      "system 1 group 2,,,,,927.98750,50 87 79 92,902.01250,50 12 20 90,,32,32,,"},
     {}},
};

void PrintTo(const CsvRowsCase& c, std::ostream* out) { *out << c.name; }

class CsvRowsTest : public ::testing::TestWithParam<CsvRowsCase> {};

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

INSTANTIATE_TEST_SUITE_P(Families, CsvRowsTest, ::testing::ValuesIn(kCsvRowsCases),
                         [](const ::testing::TestParamInfo<CsvRowsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace rfretune
