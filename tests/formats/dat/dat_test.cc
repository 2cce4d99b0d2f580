// The .DAT run: recognition and the batch of both variants over whole
// files.
#include "formats/dat/dat.h"

#include <gtest/gtest.h>

#include <set>

#include "formats/dat/dat_fixtures.h"
#include "formats/dat/dat_layout.h"
#include "formats/dat/dat_texts.h"
#include "tests/formats/dat/dat_test_support.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Lines;
using testing::Record;
using testing::RunType;
using testing::Transcript;
using testing::TypeRun;

// Short names for the two variant descriptions that every case table below points at.
const DatVariantDescription& k49 = kKpg49dDescription;
const DatVariantDescription& k35 = kKpg35dDescription;

// One row per record: its frequencies and attributes before the batch, what the batch must leave
// in their place, and how many frequency changes the run must count.
struct OneRecordCase {
  const DatVariantDescription* variant;
  const char* receive;
  const char* transmit;
  std::uint8_t receive_attribute;
  std::uint8_t transmit_attribute;
  const char* receive_after;
  const char* transmit_after;
  std::uint8_t receive_attribute_after;
  std::uint8_t transmit_attribute_after;
  float changes;
};

// Builds a 400-byte image with system 7 at base 300 and one record of group 12. The before and
// after images are built by identical calls, so the only bytes that may differ are that record's
// frequencies and attributes.
DatImage OneRecord(const DatVariantDescription& variant, const char* receive, const char* transmit,
                   std::uint8_t receive_attribute, std::uint8_t transmit_attribute) {
  DatImage image(variant, 400);
  image.AddSystem(7, 300,
                  {Record(variant, 12, receive, transmit, receive_attribute, transmit_attribute)});
  return image;
}

TEST(DatBatchTest, OneRecordWholeFile) {
  // In the first row receive 935.1250 becomes 927.1250 (8 MHz down) and transmit 896.1250 becomes
  // 902.1250 (6 up), giving 2 changes. Shifts differ by band: 936.5000 goes to 919.5000, 17 down.
  // On KPG49D an attribute of 51 becomes 50 even where no frequency moves, as the all-zero row
  // shows with a count of 0. An attribute of 52 is kept.
  const OneRecordCase cases[] = {
      {&k49, "935.1250", "896.1250", 51, 51, "927.1250", "902.1250", 50, 50, 2},
      // Receive rules for receive frequencies only, and transmit rules for
      // transmit frequencies only.
      {&k49, "896.5000", "935.5000", 51, 52, "896.5000", "935.5000", 50, 52, 0},
      {&k49, "927.0000", "900.5000", 50, 50, "927.0000", "903.5000", 50, 50, 1},
      {&k49, "939.9875", "901.0000", 52, 51, "926.9875", "901.0000", 52, 50, 1},
      {&k49, "936.0125", "897.3000", 50, 50, "919.0125", "907.3000", 50, 50, 2},
      {&k49, "937.9875", "898.0000", 50, 50, "920.9875", "908.0000", 50, 50, 2},
      {&k49, "938.5000", "899.9875", 50, 50, "921.5000", "909.9875", 50, 50, 2},
      {&k49, "000.0000", "000.0000", 51, 51, "000.0000", "000.0000", 50, 50, 0},
      {&k35, "935.1250", "896.1250", 0, 0, "927.1250", "902.1250", 0, 0, 2},
      // Both roles move alike.
      {&k35, "896.5000", "935.5000", 0, 0, "902.5000", "927.5000", 0, 0, 2},
      {&k35, "900.0000", "900.0000", 0, 0, "903.0000", "903.0000", 0, 0, 2},
      {&k35, "939.9875", "899.9875", 0, 0, "926.9875", "909.9875", 0, 0, 2},
      {&k35, "936.5000", "897.5000", 0, 0, "919.5000", "907.5000", 0, 0, 2},
      {&k35, "937.0125", "898.0125", 0, 0, "920.0125", "908.0125", 0, 0, 2},
      {&k35, "938.5000", "935.0000", 0, 0, "921.5000", "927.0000", 0, 0, 2},
      // Outside the move table nothing moves and nothing is counted.
      {&k35, "851.0000", "435.0000", 0, 0, "851.0000", "435.0000", 0, 0, 0},
      {&k35, "800.0000", "000.0000", 0, 0, "800.0000", "000.0000", 0, 0, 0},
      {&k35, "901.0000", "927.5000", 0, 0, "901.0000", "927.5000", 0, 0, 0},
  };
  // The trace names the variant and both frequencies, so a failing row can be found among the
  // near-identical ones.
  for (const OneRecordCase& c : cases) {
    SCOPED_TRACE(std::string(c.variant->name) + " " + c.receive + " " + c.transmit);
    const DatImage before =
        OneRecord(*c.variant, c.receive, c.transmit, c.receive_attribute, c.transmit_attribute);
    const DatImage after = OneRecord(*c.variant, c.receive_after, c.transmit_after,
                                     c.receive_attribute_after, c.transmit_attribute_after);
    // An empty input with interactive false: the batch must complete without reading any answer.
    const TypeRun run = RunType(before.Bytes(), ".DAT", "", false);
    EXPECT_TRUE(run.result.completed);
    EXPECT_EQ(run.bytes, after.Bytes());
    EXPECT_EQ(run.change_count, c.changes);
  }
}

// Several systems, absent ones with records behind them, a trunked system,
// an empty one and system 32; the expected file is the same build with the
// moved frequencies.
struct ManySystems {
  // The file as built, before the batch runs.
  DatImage before;
  // The same build with the moved frequencies and attributes, which the batch's output must equal
  // byte for byte.
  DatImage after;
};

// Runs the same sequence of calls twice, so both images share every base, entry and record. Only
// the pass flag picks the frequency texts and the attribute. The moved records give 2 + 2 in
// system 1, 2 in trunked system 5 and 2 + 1 in system 32: the 9 changes the test expects.
ManySystems BuildManySystems(const DatVariantDescription& v) {
  ManySystems files{DatImage(v, 900), DatImage(v, 900)};
  for (int pass = 0; pass < 2; ++pass) {
    const bool moved = pass == 1;
    DatImage& image = moved ? files.after : files.before;
    // This covers attributes that follow the pass. Record 2's transmit attribute of 52 and record
    // 3's default of 50 are the same in both passes.
    const std::uint8_t attribute = moved ? 50 : 51;
    image.AddSystem(
        1, 200,
        {Record(v, 1, moved ? "927.1250" : "935.1250", moved ? "902.1250" : "896.1250", attribute,
                attribute),
         Record(v, 2, "910.0000", "911.0000", attribute, 52),
         Record(v, 3, moved ? "920.5000" : "937.5000", moved ? "908.2500" : "898.2500")});
    // Absent by its low byte: the record at its would-be base stays.
    image.AddSystem(2, 306, {Record(v, 1, "935.0000", "896.0000", 51, 51)});
    // Overwrites system 2's entry after it was added, so its record remains in the file at the old
    // base but must not be converted.
    image.SetEntry(2, kDatAbsentSystemByte, 0);
    // System 3 gets the absent byte in the other argument of the entry, so both placements are
    // covered.
    image.SetEntry(3, 0, kDatAbsentSystemByte);
    // This trunked system is still converted: its single record accounts for 2 of the 9 changes.
    image.AddSystem(5, 400,
                    {Record(v, 9, moved ? "926.0000" : "939.0000", moved ? "903.0000" : "900.0000",
                            attribute, attribute)},
                    /*trunked=*/true);
    // A present system with no records must add nothing to the count.
    image.AddSystem(6, 500, {});
    // System 32 is the last system. Record 1's transmit 927.0000 is the same in both passes, so it
    // contributes one change, not two.
    image.AddSystem(
        32, 600,
        {Record(v, 240, moved ? "919.9875" : "936.9875", moved ? "909.0125" : "899.0125"),
         Record(v, 1, moved ? "921.0000" : "938.0000", "927.0000")});
  }
  return files;
}

TEST(DatBatchTest, EveryRecordOfEveryPresentSystemAndTheReportInBothModes) {
  // Each variant prints its own header and completion texts. These are compared exactly as
  // printed, spacing and spelling included.
  const struct {
    const DatVariantDescription* variant;
    const char* transcript;
  } cases[] = {
      {&k49,
       "Processing data file for TK-x81 built using KPG49D..\n"
       "{To enter Spotedit mode enter E, For Normal batch Hit Enter.}"
       "Processing Complete.  9 Chanage(s) made.\n"},
      {&k35,
       "Processing data file for TK-481 built using KPG35D..\n"
       "{To enter Spotedit mode enter E, For Normal batch Hit Enter.}"
       "Processing Complete. 9 Change(s) made.\n"},
  };
  for (const auto& c : cases) {
    // Both modes must leave the same bytes. Transcript adjusts the expected text for the mode. The
    // one line read is the empty answer to the Spotedit prompt.
    for (bool interactive : {false, true}) {
      SCOPED_TRACE(std::string(c.variant->name) + (interactive ? " interactive" : ""));
      const ManySystems files = BuildManySystems(*c.variant);
      const TypeRun run = RunType(files.before.Bytes(), ".DAT", "\n", interactive);
      EXPECT_TRUE(run.result.completed);
      EXPECT_EQ(run.bytes, files.after.Bytes());
      EXPECT_EQ(run.change_count, 9);
      EXPECT_EQ(Lines(run.output), Transcript(c.transcript, interactive));
      EXPECT_EQ(run.lines_read, 1);
    }
  }
}

// Bytes at KPG49D's attribute offsets are set to 51 in a KPG35D file, and they must still be 51
// afterwards. Only the two frequencies change.
TEST(DatBatchTest, Kpg35dNeverWritesTheBytesWhereKpg49dKeepsAttributes) {
  DatImage image(k35, 400);
  image.AddSystem(1, 200, {Record(k35, 1, "935.0000", "896.0000")});
  // Offset of the first record of system 1; the attribute offsets are computed from it.
  const std::int64_t origin = image.RecordOrigin(1, 0);
  image.SetByte(DatAttributeOffset(origin, DatRole::kReceive), 51)
      .SetByte(DatAttributeOffset(origin, DatRole::kTransmit), 51);
  DatImage expected = image;
  expected.SetFrequency(1, 0, DatRole::kReceive, DatCode(k35, "927.0000"))
      .SetFrequency(1, 0, DatRole::kTransmit, DatCode(k35, "902.0000"));
  const TypeRun run = RunType(image.Bytes(), ".DAT", "", false);
  EXPECT_EQ(run.bytes, expected.Bytes());
  EXPECT_EQ(run.change_count, 2);
}

// No system is added, so every entry is absent. The transcript has no Spotedit prompt, and the
// file must come back unchanged.
TEST(DatBatchTest, AllSystemsAbsentLeavesTheFileAsItWas) {
  const struct {
    const DatVariantDescription* variant;
    const char* output;
  } cases[] = {
      {&k49,
       "Processing data file for TK-x81 built using KPG49D..\n"
       "Processing Complete.  0 Chanage(s) made.\n"},
      {&k35,
       "Processing data file for TK-481 built using KPG35D..\n"
       "Processing Complete. 0 Change(s) made.\n"},
  };
  for (const auto& c : cases) {
    const DatImage image(*c.variant, 300);
    const TypeRun run = RunType(image.Bytes(), ".DAT", "", false);
    EXPECT_TRUE(run.result.completed);
    EXPECT_EQ(run.bytes, image.Bytes());
    EXPECT_EQ(Lines(run.output), c.output);
  }
}

// Runs once for each variant in kDatVariants.
TEST(DatBatchTest, RecordsNotWhollyInsideTheFileAreLeftAlone) {
  for (const DatVariantDescription* variant : kDatVariants) {
    SCOPED_TRACE(variant->name);
    const DatVariantDescription& v = *variant;
    // Record 1 (origin 232) ends one byte past the end of the file: its
    // receive frequency lies inside, but it is not converted or counted.
    DatImage image(v, 1000);
    image.AddSystem(
        1, 200,
        {Record(v, 1, "935.0000", "896.0000", 51, 51), Record(v, 2, "935.0000", "896.0000", 51, 51),
         Record(v, 3, "935.0000", "896.0000", 51, 51)});
    // The size stops one byte short of the end of the record at origin 232. Only the record at
    // origin 200 is converted, giving 2 changes. The records at 232 and beyond keep their bytes.
    image.Resize(232 + 31 + DatRecordUsedSize(v) - 1);
    DatImage expected = image;
    expected.SetFrequency(1, 0, DatRole::kReceive, DatCode(v, "927.0000"))
        .SetFrequency(1, 0, DatRole::kTransmit, DatCode(v, "902.0000"));
    // Only variants with attribute bytes get them set to 50. For KPG35D, the expected image
    // changes frequencies alone.
    if (v.has_attributes) {
      expected.SetByte(DatAttributeOffset(200, DatRole::kReceive), 50)
          .SetByte(DatAttributeOffset(200, DatRole::kTransmit), 50);
    }
    const TypeRun run = RunType(image.Bytes(), ".DAT", "", false);
    EXPECT_EQ(run.bytes, expected.Bytes());
    EXPECT_EQ(run.change_count, 2);
  }
}

// At 145 bytes the count byte at offset 145 is outside the file, so system 32 has no records and
// nothing changes. At 146 bytes the count is read, and the record's two frequencies move.
TEST(DatBatchTest, GroupCountOutsideTheFileMeansNoRecords) {
  // KPG35D keeps the count of system 32 at 145; a file of 145 bytes lacks
  // it, although the system's record (131 to 139) lies inside.
  DatImage image(k35, 200);
  image.AddSystem(32, 100, {Record(k35, 1, "935.0000", "896.0000")});
  DatImage short_file = image;
  short_file.Resize(145);
  const TypeRun run = RunType(short_file.Bytes(), ".DAT", "", false);
  EXPECT_EQ(run.bytes, short_file.Bytes());
  EXPECT_EQ(run.change_count, 0);
  image.Resize(146);  // now the count is inside and the record is found
  EXPECT_EQ(RunType(image.Bytes(), ".DAT", "", false).change_count, 2);
}

// The fuzzer's find, kept in its seed corpus: a garbled KPG35D file whose
// record lies over the group count table, so that moving the record's
// frequency changes the count of a later system. The records are found
// before any is changed; otherwise the later system's changed count leads
// the batch to records the file never had, and it writes outside every
// field the file holds.
TEST(DatBatchTest, RecordsLyingOverTheFilesOwnTablesAreFoundBeforeAnyIsChanged) {
  // The regression input is kept as a fuzzer input, so the image has to be cut out of it first.
  const testing::Bytes input = testing::ReadFileBytes(
      std::string(RFRETUNE_FUZZ_CORPUS_DIR) + "/dat/regression-batch-writes-over-its-count-table");
  // A fuzz input: options, two bytes of script length, the script, the image.
  ASSERT_GT(input.size(), 3u);
  // The script length is little-endian in bytes 1 and 2. For example, bytes 0x05 and 0x01 give 5 +
  // 256 = 261.
  const std::size_t script_size = input[1] | std::size_t{input[2]} << 8;
  ASSERT_LE(3 + script_size, input.size());
  const testing::Bytes image(input.begin() + static_cast<std::ptrdiff_t>(3 + script_size),
                             input.end());
  ByteImage before(image);
  ASSERT_EQ(RecognizeDatVariant(before), &k35);
  // Every byte offset of a frequency field, collected from the unchanged image before the batch
  // runs. Each byte the batch changes must be one of these.
  std::set<std::int64_t> fields;
  ForEachDatRecord(before, k35, [&](const DatRecord& record) {
    // Records that do not lie wholly inside the file are never written, so their fields are not
    // allowed.
    if (!record.inside) return;
    for (DatRole role : kDatRoles) {
      const DatField field = record.FrequencyField(role);
      for (std::int64_t k = 0; k < field.width; ++k) fields.insert(field.offset + k);
    }
  });

  const TypeRun run = RunType(image, ".DAT", "", false);
  EXPECT_TRUE(run.result.completed);
  // The batch must not grow or shrink the file. Otherwise the byte-by-byte comparison below would
  // read past one of the buffers.
  ASSERT_EQ(run.bytes.size(), image.size());
  int changed = 0;
  for (std::size_t at = 0; at < image.size(); ++at) {
    if (run.bytes[at] == image[at]) continue;
    ++changed;
    EXPECT_EQ(fields.count(static_cast<std::int64_t>(at)), 1u) << "byte " << at << " changed";
  }
  // At least one byte must change, so the field check above cannot pass vacuously.
  EXPECT_GT(changed, 0);
}

TEST(DatRunTest, FileOfNeitherVariantIsNotSupportedAndUntouched) {
  const struct {
    std::int64_t size;
    std::uint8_t third;
    std::uint8_t fourth;
  } cases[] = {{300, '4', '8'}, {300, '5', '3'}, {4, '4', '9'}, {0, 0, 0}};
  for (const auto& c : cases) {
    for (bool interactive : {false, true}) {
      DatImage image(k49, c.size);
      image.SetByte(3, c.third).SetByte(4, c.fourth);
      // Input is offered, but lines_read must stay 0: an unsupported file asks nothing, in either
      // mode.
      const TypeRun run = RunType(image.Bytes(), ".DAT", "E\n1\n", interactive);
      EXPECT_FALSE(run.result.completed);
      EXPECT_FALSE(run.result.file_error.has_value());
      EXPECT_EQ(Lines(run.output), "File not supported...\n");
      EXPECT_EQ(run.bytes, image.Bytes());
      EXPECT_EQ(run.lines_read, 0);
    }
  }
}

// A missing file, a folder, an unwritable file and a second batch are
// handled as in every family: see the cross-family table in
// tests/formats/core/contract_test.cc.

TEST(DatRunTest, OnlyExactlyEEntersSpotedit) {
  // Leading spaces and case are ignored, but trailing characters are not: "  e" enters, while "E "
  // and "EE" do not.
  const struct {
    const char* answer;
    bool spotedit;
  } cases[] = {{"E", true},   {"e", true},   {"  e", true}, {"", false},
               {"E ", false}, {"EE", false}, {"x", false},  {"0", false}};
  for (const auto& c : cases) {
    for (const DatVariantDescription* variant : kDatVariants) {
      const DatImage image(*variant, 300);
      // The first line answers the prompt. A second line is read only once the editor has been
      // entered, which gives lines_read of 2 versus 1.
      const TypeRun run = RunType(image.Bytes(), ".DAT", std::string(c.answer) + "\n0\n", false);
      const std::string output = Lines(run.output);
      // Entry into the editor is detected by its banner text in the output.
      const bool editor = output.find("RFRETUNE-Spotedit") != std::string::npos;
      EXPECT_EQ(editor, c.spotedit) << "answer '" << c.answer << "'";
      EXPECT_EQ(run.lines_read, c.spotedit ? 2 : 1);
      EXPECT_TRUE(run.result.completed);
    }
  }
}

TEST(DatDemoFilesTest, OneFileOfEachVariantThatTheBatchConverts) {
  // The demo files come in a fixed order, KPG49D first, and each must be recognized as its
  // variant.
  const std::vector<DemoFile> files = DatDemoFiles();
  ASSERT_EQ(files.size(), 2u);
  const struct {
    const char* name;
    const DatVariantDescription* variant;
  } expected[] = {{"kpg49d.dat", &k49}, {"kpg35d.dat", &k35}};
  for (std::size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k].name);
    EXPECT_EQ(files[k].name, expected[k].name);
    // A lowercase ".dat" extension is used here and must be accepted just as ".DAT" is.
    const TypeRun first = RunType(files[k].bytes, ".dat", "", false);
    EXPECT_TRUE(first.result.completed);
    // An rfind starting at position 0 is a prefix test: the output must begin with that variant's
    // processing line.
    EXPECT_EQ(Lines(first.output).rfind(DatTextsOf(*expected[k].variant).form.processing_line, 0),
              0u);
    EXPECT_EQ(first.change_count, 14);
  }
}

}  // namespace
}  // namespace rfretune
