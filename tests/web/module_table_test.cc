// What the page's table and picture are made of: rf_table's rows are the
// listing's CSV rows, its editable cells those the editor reaches, and its
// marks one for each stored frequency; rf_list_json's records say the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fixture_registry.h"
#include "app/image_run.h"
#include "formats/kpg25d/kpg25d_layout.h"
#include "tests/support/json_reader.h"
#include "web/module.h"

namespace rfretune {
namespace {

using Result = std::unique_ptr<RfResult, void (*)(RfResult*)>;

Result Call(RfResult* result) { return Result(result, rf_free); }

std::string TextOf(const Result& result) {
  return std::string(rf_text(result.get()), rf_text_size(result.get()));
}

// The JSON string as the module writes it, for a cell without quotes,
// backslashes or control characters (the listing's cells have none).
std::string Quoted(const std::string& text) {
  std::string quoted(1, '"');
  return quoted.append(text).append(1, '"');
}

// The cells of each CSV line after the header (the listing quotes none of
// its demo files' cells).
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = csv.find("\r\n") + 2;
  while (at < csv.size()) {
    const std::size_t end = csv.find("\r\n", at);
    std::vector<std::string> cells(1);
    for (std::size_t k = at; k < end; ++k) {
      if (csv[k] == ',') {
        cells.emplace_back();
      } else {
        cells.back() += csv[k];
      }
    }
    rows.push_back(cells);
    at = end + 2;
  }
  return rows;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ModuleTableTest, RowsAreTheListingsRowsInOrder) {
  for (const DemoFile& demo : AllDemoFiles()) {
    const Result table = Call(rf_table(demo.name.c_str(), demo.bytes.data(), demo.bytes.size()));
    ASSERT_EQ(rf_status(table.get()), RF_DONE) << demo.name;
    const std::string json = TextOf(table);
    const std::string csv = ListImage(demo.name, ByteImage(demo.bytes), true).text;
    std::size_t at = json.find("\"rows\":[");
    ASSERT_NE(at, std::string::npos);
    for (const std::vector<std::string>& cells : CsvRows(csv)) {
      std::string row = "{\"cells\":[";
      for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) row += ',';
        row += Quoted(cells[k]);
      }
      at = json.find(row + "]", at);
      ASSERT_NE(at, std::string::npos) << demo.name << ": " << row;
    }
    EXPECT_EQ(Count(json, "{\"cells\":"), CsvRows(csv).size()) << demo.name;
  }
}

TEST(ModuleTableTest, CellsTakeValuesWhereTheEditorDoes) {
  const DemoFile* demo = nullptr;
  const std::vector<DemoFile> demos = AllDemoFiles();
  for (const DemoFile& file : demos) {
    if (file.name == "radio.910") demo = &file;
  }
  ASSERT_NE(demo, nullptr);
  const Result table = Call(rf_table("radio.910", demo->bytes.data(), demo->bytes.size()));
  const std::string json = TextOf(table);
  EXPECT_NE(json.find("{\"ending\":\"910\",\"model\":\"TK-941\","), std::string::npos);
  EXPECT_NE(json.find("\"plans\":true"), std::string::npos);
  const auto row_of = [&json](const std::string& location) {
    const std::size_t at = json.find(std::string("{\"cells\":[").append(Quoted(location)));
    return at == std::string::npos ? std::string() : json.substr(at, json.find('}', at) - at);
  };
  EXPECT_NE(row_of("system 1 group 1").find("\"editable\":[\"frequency_mhz\"],\"outside\":true"),
            std::string::npos);
  EXPECT_NE(row_of("system 1 group 9").find("\"editable\":[\"frequency_mhz\"],\"outside\":false"),
            std::string::npos);
  EXPECT_NE(row_of("system 3 group 1").find("\"editable\":[]"), std::string::npos);
  EXPECT_NE(row_of("system 2").find("\"editable\":[]"), std::string::npos);
  // One mark for each record's frequency, the trunked ones too.
  EXPECT_NE(json.find("{\"mhz\":935.0125,\"text\":\"935.0125\",\"derived\":false}"),
            std::string::npos);
  EXPECT_NE(json.find("{\"mhz\":1257.4125,"), std::string::npos);
  EXPECT_EQ(Count(json, "{\"mhz\":"), Count(json, "\"frequency_mhz\"]") + 2);
}

// Two systems over the same records: a value typed in one shows in the
// other's row too, and the picture has one mark for the bytes, not two.
TEST(ModuleTableTest, CellsOfTheSameBytesChangeTogether) {
  std::vector<std::uint8_t> bytes;
  for (const DemoFile& demo : AllDemoFiles()) {
    if (demo.name == "radio.910") bytes = demo.bytes;
  }
  ASSERT_FALSE(bytes.empty());
  // System 2 (empty in the demo file) takes system 1's pointer and count.
  bytes[Kpg25dPointerLowOffset(1)] = bytes[Kpg25dPointerLowOffset(0)];
  bytes[Kpg25dPointerHighOffset(1)] = bytes[Kpg25dPointerHighOffset(0)];
  bytes[Kpg25dGroupCountOffset(1)] = bytes[Kpg25dGroupCountOffset(0)];
  const Result before = Call(rf_table("radio.910", bytes.data(), bytes.size()));
  const Result set = Call(rf_set("radio.910", bytes.data(), bytes.size(), "system 2 group 1",
                                 "frequency_mhz", "915.5"));
  ASSERT_EQ(rf_status(set.get()), RF_DONE) << TextOf(set);
  const Result after = Call(rf_table("radio.910", rf_bytes(set.get()), rf_bytes_size(set.get())));
  const std::string json = TextOf(after);
  for (const std::string location : {"system 1 group 1", "system 2 group 1"}) {
    const std::string row =
        std::string("{\"cells\":[").append(Quoted(location)).append(",\"\",\"915.5000\"");
    EXPECT_NE(json.find(row), std::string::npos) << location;
  }
  EXPECT_EQ(Count(json, "{\"mhz\":915.5,"), 1u);
  EXPECT_EQ(Count(json, "{\"mhz\":"), Count(TextOf(before), "{\"mhz\":"));
}

TEST(ModuleTableTest, DerivedValuesAreMarkedAsSuch) {
  for (const DemoFile& demo : AllDemoFiles()) {
    if (demo.name != "radio.900" && demo.name != "radio.B80") continue;
    const Result table = Call(rf_table(demo.name.c_str(), demo.bytes.data(), demo.bytes.size()));
    const std::string json = TextOf(table);
    EXPECT_NE(json.find("\"plans\":false"), std::string::npos) << demo.name;
    EXPECT_EQ(Count(json, "\"editable\":[\""), 0u) << demo.name;
    EXPECT_GT(Count(json, "\"derived\":true"), 0u) << demo.name;
    EXPECT_EQ(Count(json, "\"derived\":false"), 0u) << demo.name;
  }
}

// The table and the JSON listing of the same records agree on which cells
// take a value and which records lie outside the band.
TEST(ModuleTableTest, JsonListingMarksWhatTheTableMarks) {
  for (const DemoFile& demo : AllDemoFiles()) {
    SCOPED_TRACE(demo.name);
    const Result table = Call(rf_table(demo.name.c_str(), demo.bytes.data(), demo.bytes.size()));
    const Result listing =
        Call(rf_list_json(demo.name.c_str(), demo.bytes.data(), demo.bytes.size()));
    ASSERT_EQ(rf_status(table.get()), rf_status(listing.get()));
    if (rf_status(table.get()) != RF_DONE) continue;
    const std::optional<testing::Json> rows = testing::ReadJson(TextOf(table));
    const std::optional<testing::Json> records = testing::ReadJson(TextOf(listing));
    ASSERT_TRUE(rows && records);
    ASSERT_EQ((*rows)["rows"].items.size(), (*records)["records"].items.size());
    for (std::size_t r = 0; r < (*rows)["rows"].items.size(); ++r) {
      const testing::Json& row = (*rows)["rows"].items[r];
      const testing::Json& record = (*records)["records"].items[r];
      std::vector<std::string> table_editable;
      for (const testing::Json& column : row["editable"].items)
        table_editable.push_back(column.text);
      std::vector<std::string> json_editable;
      for (const testing::Json& field : record["fields"].items) {
        if (field["editable"].boolean) json_editable.push_back(field["mhz_column"].text);
      }
      EXPECT_EQ(json_editable, table_editable) << record["location"].text;
      EXPECT_EQ(record["outside_band"].boolean, row["outside"].boolean) << record["location"].text;
    }
  }
}

TEST(ModuleTableTest, RefusedFilesGetTheProgramsWords) {
  const std::vector<std::uint8_t> bytes(64, 0);
  for (RfResult* (*call)(const char*, const uint8_t*, size_t) :
       {rf_table, rf_list_json, rf_preview_json}) {
    const Result unknown = Call(call("radio.xyz", bytes.data(), bytes.size()));
    EXPECT_EQ(rf_status(unknown.get()), RF_REFUSED);
    EXPECT_EQ(TextOf(unknown), "File RADIO.XYZ not found\r\n");
  }
  // A withdrawn type: the JSON calls refuse in the listing's and the
  // preview's words.
  const Result listed = Call(rf_list("radio.B90", bytes.data(), bytes.size(), 1));
  const Result previewed = Call(rf_preview("radio.B90", bytes.data(), bytes.size(), 1));
  ASSERT_EQ(rf_status(listed.get()), RF_REFUSED);
  EXPECT_EQ(TextOf(Call(rf_list_json("radio.B90", bytes.data(), bytes.size()))), TextOf(listed));
  EXPECT_EQ(TextOf(Call(rf_preview_json("radio.B90", bytes.data(), bytes.size()))),
            TextOf(previewed));
  const Result too_large = Call(rf_too_large("big.910"));
  EXPECT_EQ(rf_status(too_large.get()), RF_REFUSED);
  EXPECT_NE(TextOf(too_large).find("big.910"), std::string::npos);
  EXPECT_EQ(rf_size_cap(), std::size_t{16} << 20);
}

}  // namespace
}  // namespace rfretune
