// The listing and the preview as JSON (app/image_json.h) against the CSV
// listing and the CSV preview of the same bytes, over every demo file and
// every family's seed files: each record's and each change's values read
// back from the JSON make exactly the CSV's rows, and refused files get the
// same refusal.
#include "app/image_json.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "app/image_run.h"
#include "tests/app/data_file_cases.h"
#include "tests/app/listing_checks.h"
#include "tests/support/json_reader.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::Columns;
using testing::CsvTable;
using testing::DataFileCase;
using testing::DataFileCases;
using testing::Json;
using testing::ReadCsv;
using testing::ReadJson;
using testing::TestName;

// --- The pieces of text ----------------------------------------------------

TEST(ImageJsonTextTest, StringsReadBackAsTheyWere) {
  // The texts cover the empty string, quotes and backslashes, control bytes with CR and LF, a lone
  // NUL byte built by count so no literal ends at it, and UTF-8 beside DEL. Each must come back
  // from AppendJsonString and ReadJson byte for byte.
  for (const std::string& text :
       {std::string(), std::string("system 1 group 1"), std::string("a \"quote\" and a \\"),
        std::string("\x01\x1f\t\r\n", 5), std::string(1, '\0'), std::string("caf\xc3\xa9 \x7f")}) {
    // AppendJsonString appends, so starting from an empty string leaves exactly one encoded value.
    // ReadJson must read that value as a string, not as some other JSON type.
    std::string json;
    AppendJsonString(json, text);
    const std::optional<Json> read = ReadJson(json);
    ASSERT_TRUE(read.has_value()) << json;
    EXPECT_EQ(read->type, Json::Type::kString) << json;
    EXPECT_EQ(read->text, text) << json;
  }
}

// MhzNumber writes hertz as decimal megahertz and drops trailing zeros. For example, 935012500
// becomes 935.0125, 902000000 has no point at all, and -1500000 keeps its sign as -1.5.
TEST(ImageJsonTextTest, MhzNumbersAreExactJsonNumbers) {
  const std::vector<std::tuple<std::int64_t, std::string>> cases = {
      {935125000, "935.125"},
      {902000000, "902"},
      {935012500, "935.0125"},
      {902000010, "902.00001"},
      {0, "0"},
      {500000, "0.5"},
      {-1500000, "-1.5"},
      {1257412500, "1257.4125"},
  };
  // Matching the text is not enough: each result must also be read back by ReadJson as a JSON
  // number.
  for (const auto& [hertz, expected] : cases) {
    EXPECT_EQ(MhzNumber(hertz), expected) << hertz;
    const std::optional<Json> read = ReadJson(MhzNumber(hertz));
    ASSERT_TRUE(read.has_value()) << hertz;
    EXPECT_EQ(read->type, Json::Type::kNumber) << hertz;
  }
}

// --- Every file: the JSON against the CSV ----------------------------------

// A JSON string member as the CSV shows it: null is an empty cell.
std::string CellOf(const Json& value) { return value.IsNull() ? std::string() : value.text; }

// A true JSON boolean becomes the CSV's "yes" cell, and anything else becomes an empty cell.
std::string YesOrEmpty(const Json& value) { return value.boolean ? "yes" : ""; }

// Whether the number is the exact value that the CSV's cell shows with its
// decimals: 935.0125 and "935.0125" or "935.01250"; 935.00625 and "935.0062".
bool NumberShownAs(const std::string& number, const std::string& shown) {
  // For example, take number "935.00625" shown as "935.0062". The parts before the points ("935")
  // match, decimals is 4, and the fraction "00625" is cut to "0062", which equals the shown
  // fraction. A number "902" shown as "902.000" pads an empty fraction to "000". Shown text
  // without a point never matches.
  const std::size_t number_point = number.find('.');
  const std::size_t shown_point = shown.find('.');
  if (shown_point == std::string::npos) return false;
  if (number.substr(0, number_point) != shown.substr(0, shown_point)) return false;
  std::string fraction =
      number_point == std::string::npos ? std::string() : number.substr(number_point + 1);
  const std::size_t decimals = shown.size() - shown_point - 1;
  fraction.resize(decimals, '0');
  return fraction == shown.substr(shown_point + 1);
}

// "48 8F": the bytes as the CSV writes them.
std::string HexOf(const Bytes& image, std::int64_t offset, int width) {
  // Each byte becomes two uppercase digits, high nibble first, and bytes are joined by single
  // spaces. The index is not checked, so the caller keeps offset plus width inside the image.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int k = 0; k < width; ++k) {
    const std::uint8_t byte = image[static_cast<std::size_t>(offset + k)];
    if (k > 0) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// A reading's own checks: a frequency's number and its text agree, and a
// field without one has neither.
void CheckReading(const Json& reading) {
  // A reading has a frequency number exactly when it has the frequency's text, and the number must
  // be the value the text shows. The code is either null or a number.
  EXPECT_EQ(reading["mhz"].IsNull(), reading["mhz_text"].IsNull());
  if (!reading["mhz"].IsNull()) {
    EXPECT_EQ(reading["mhz"].type, Json::Type::kNumber);
    EXPECT_TRUE(NumberShownAs(reading["mhz"].text, reading["mhz_text"].text))
        << reading["mhz"].text << " shown as " << reading["mhz_text"].text;
  }
  EXPECT_TRUE(reading["code"].IsNull() || reading["code"].type == Json::Type::kNumber);
}

// Each parameter is one demo or seed file. Every call builds a fresh ByteImage from its bytes and
// a name made of "data" and the file's ending.
class ImageJsonFileTest : public ::testing::TestWithParam<DataFileCase> {
 protected:
  std::string Name() const { return "data" + GetParam().ending; }
  ByteImage Image() const { return ByteImage(GetParam().image); }
};

// The JSON listing and the CSV listing (ListImage with true) must agree on whether the file was
// accepted. A refused file must give the same text from both.
TEST_P(ImageJsonFileTest, ListingJsonMakesTheCsvListingsRows) {
  const Bytes& image = GetParam().image;
  const ImageRun json = ListingJson(Name(), Image());
  const ImageRun csv = ListImage(Name(), Image(), true);
  ASSERT_EQ(json.done, csv.done) << json.text;
  if (!csv.done) {
    EXPECT_EQ(json.text, csv.text);
    return;
  }
  const std::optional<Json> read = ReadJson(json.text);
  ASSERT_TRUE(read.has_value()) << json.text;
  const std::string plain = ListImage(Name(), Image(), false).text;
  // The family must equal the first line of the plain listing, which is everything before its
  // first CR LF.
  EXPECT_EQ((*read)["family"].text, plain.substr(0, plain.find("\r\n")));

  const std::optional<CsvTable> rows = ReadCsv(csv.text);
  ASSERT_TRUE(rows.has_value() && !rows->empty());
  std::map<std::string, std::size_t> column = Columns(rows->front());
  const std::vector<Json>& records = (*read)["records"].items;
  ASSERT_EQ(records.size(), rows->size() - 1);
  for (std::size_t r = 0; r < records.size(); ++r) {
    const Json& record = records[r];
    SCOPED_TRACE("record " + std::to_string(r) + ": " + record["location"].text);
    // A CSV row is rebuilt for each record, with cells placed by the header's column names. Cells
    // that no field fills stay empty, and the finished row must equal the CSV's row r+1, since row
    // 0 is the header.
    std::vector<std::string> row(rows->front().size());
    row[column["location"]] = record["location"].text;
    row[column["state"]] = record["state"].text;
    row[column["mhz_derived"]] = YesOrEmpty(record["derived"]);
    row[column["outside_band"]] = YesOrEmpty(record["outside_band"]);
    for (const Json& field : record["fields"].items) {
      const std::int64_t offset = std::stoll(field["offset"].text);
      const int width = std::stoi(field["width"].text);
      // A field may reach past the file's end; for example, offset 2040 with width 16 in a
      // 2048-byte image ends at 2056. Such a field has no hex, frequency or code, and it fills no
      // cells.
      const bool inside =
          offset >= 0 && width >= 0 && static_cast<std::size_t>(offset + width) <= image.size();
      EXPECT_EQ(field["inside_file"].boolean, inside) << "at " << offset;
      CheckReading(field);
      if (!inside) {
        EXPECT_TRUE(field["hex"].IsNull() && field["mhz"].IsNull() && field["code"].IsNull());
        continue;
      }
      EXPECT_EQ(field["hex"].text, HexOf(image, offset, width)) << "at " << offset;
      // A later field of the same kind takes the cells, as in the CSV.
      row[column[field["hex_column"].text]] = field["hex"].text;
      if (!field["mhz_column"].IsNull()) {
        row[column[field["mhz_column"].text]] = CellOf(field["mhz_text"]);
      }
      if (!field["code_column"].IsNull()) {
        row[column[field["code_column"].text]] = CellOf(field["code"]);
      }
      // An editable field must have a frequency column and must not be derived.
      if (field["editable"].boolean) {
        EXPECT_FALSE(field["mhz_column"].IsNull());
        EXPECT_FALSE(field["derived"].boolean);
      }
    }
    EXPECT_EQ(row, (*rows)[r + 1]);
  }
}

// The preview JSON must rebuild the whole CSV preview: first one row per changed field, then one
// row per loose byte.
TEST_P(ImageJsonFileTest, PreviewJsonMakesTheCsvPreviewsRowsAndCounts) {
  const Bytes& image = GetParam().image;
  const ImageRun json = PreviewJson(Name(), Image());
  const ImageRun csv = PreviewImage(Name(), Image(), true);
  ASSERT_EQ(json.done, csv.done) << json.text;
  if (!csv.done) {
    EXPECT_EQ(json.text, csv.text);
    return;
  }
  const std::optional<Json> read = ReadJson(json.text);
  ASSERT_TRUE(read.has_value()) << json.text;

  // The expected table starts from the CSV's own header, so only the data rows come from the JSON.
  CsvTable expected = {ReadCsv(csv.text)->front()};
  for (const Json& field : (*read)["fields"].items) {
    std::string locations;
    for (const Json& location : field["locations"].items) {
      if (!locations.empty()) locations += "; ";
      locations += location.text;
    }
    // Underscores in the kind become spaces, as the CSV writes them, and several locations are
    // joined with "; " into one cell.
    std::string kind = field["kind"].text;
    for (char& c : kind) c = c == '_' ? ' ' : c;
    const Json& before = field["old"];
    const Json& after = field["new"];
    CheckReading(before);
    CheckReading(after);
    const std::int64_t offset = std::stoll(field["offset"].text);
    EXPECT_EQ(before["hex"].text, HexOf(image, offset, std::stoi(field["width"].text)));
    expected.push_back({locations, kind, field["offset"].text, before["hex"].text,
                        after["hex"].text, CellOf(before["mhz_text"]), CellOf(after["mhz_text"]),
                        CellOf(before["code"]), CellOf(after["code"]), YesOrEmpty(after["derived"]),
                        YesOrEmpty(after["outside_band"])});
  }
  // A loose byte belongs to no field. Its location cell is "offset N", its kind is "byte", and
  // every reading cell is empty.
  for (const Json& loose : (*read)["loose_bytes"].items) {
    expected.push_back({"offset " + loose["offset"].text, "byte", loose["offset"].text,
                        loose["old"].text, loose["new"].text, "", "", "", "", "", ""});
  }
  EXPECT_EQ(ReadCsv(csv.text), expected);

  const std::string plain = PreviewImage(Name(), Image(), false).text;
  std::smatch counts;
  // The counts come from the plain preview's sentence. Group 1 holds the frequencies and group 3
  // the other bytes, because group 2 only catches the "y" or "ies" ending.
  ASSERT_TRUE(
      std::regex_search(plain, counts, std::regex(R"((\d+) frequenc(y|ies) and (\d+) other byte)")))
      << plain;
  EXPECT_EQ((*read)["frequencies"].text, counts[1].str());
  EXPECT_EQ((*read)["others"].text, counts[3].str());

  // Every byte the batch changes, and only those.
  const ImageRun converted = ConvertImage(Name(), Image());
  // Each change of a real conversion is an offset with its old and new byte. Both bytes go through
  // HexOf on a one-byte image so that they compare as the same strings the JSON holds, in
  // ConvertImage's order.
  std::vector<std::tuple<std::string, std::string, std::string>> changed;
  for (const auto& [offset, values] : converted.changes) {
    changed.emplace_back(std::to_string(offset), HexOf({values.first}, 0, 1),
                         HexOf({values.second}, 0, 1));
  }
  std::vector<std::tuple<std::string, std::string, std::string>> listed;
  for (const Json& byte : (*read)["bytes"].items) {
    listed.emplace_back(byte["offset"].text, byte["old"].text, byte["new"].text);
  }
  EXPECT_EQ(listed, changed);
}

// Each instance is named from its case's name through TestName.
INSTANTIATE_TEST_SUITE_P(DemoAndCorpus, ImageJsonFileTest, ::testing::ValuesIn(DataFileCases()),
                         [](const ::testing::TestParamInfo<DataFileCase>& info) {
                           return TestName(info.param.name);
                         });

// A name whose ending no type has is refused as every other call refuses it.
TEST(ImageJsonRefusalTest, UnknownEndingGetsTheProgramsWords) {
  // Sixty-four zero bytes are given a name whose ending no type has. Both JSON calls must fail
  // with exactly the text the CSV listing gives for that name.
  const ByteImage image(Bytes(64, 0));
  for (const ImageRun& run : {ListingJson("radio.xyz", image), PreviewJson("radio.xyz", image)}) {
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.text, ListImage("radio.xyz", image, true).text);
  }
}

}  // namespace
}  // namespace rfretune
