// Judging a plan against a small synthetic file described by hand: records
// that share bytes, records the editor refuses, and rows that contradict
// each other.
#include "formats/core/plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "formats/core/location.h"

namespace rfretune {
namespace {

// The coding every listed frequency field in these listings uses. JudgePlan stores a value only
// through the Store callback below, which receives the field carrying this coding.
constexpr FieldCoding kCode{FieldCoding::Kind::kCode, 36848, false, 0};

// Each field is two bytes at the given offset. Fields at nearby offsets can therefore overlap, and
// the listings below rely on that to make records share bytes.
ListedField Frequency(std::int64_t offset) { return {FieldKind::kFrequency, offset, 2, kCode}; }

// Builds the location a plan row names as "system N group M". The expected messages quote it in
// that same form.
Location Group(int system, int group) {
  return {Location::Unit::kSystem, system, Location::Part::kGroup, group};
}

// Systems 1 and 2 both lead to the record at 0 (code 0x9A40, 935.0000 MHz);
// system 3's record is at 2 (902.0000 MHz), system 4 is trunked (at 4),
// and system 5's record is cut by the end of the file (at 6). The editor
// takes group numbers 1 to 250.
FileListing Listing() {
  // The first two records point at the same two bytes, so a value set for one is read back for the
  // other. System 4 appears as a system-level record with no fields and also as a group record.
  // That is why a group the listing lacks in system 4 (group 2) is still answered as trunked
  // rather than not found.
  FileListing listing{"test file",
                      {{Group(1, 1), RecordState::kInUse, {Frequency(0)}},
                       {Group(2, 1), RecordState::kInUse, {Frequency(0)}},
                       {Group(3, 1), RecordState::kInUse, {Frequency(2)}},
                       {SystemLocation(4), RecordState::kTrunked, {}},
                       {Group(4, 1), RecordState::kTrunked, {Frequency(4)}},
                       {Group(5, 1), RecordState::kPartlyOutside, {Frequency(6)}}}};
  // This is the editor's group range. In the case of unnamed groups, 0 and 251 fall outside it and
  // draw "Invalid Group Number.". 250 lies inside it but names no record, so it draws "Group Not
  // found.".
  listing.first_group_number = 1;
  listing.last_group_number = 250;
  return listing;
}

// Only the low byte of the record at 6 lies inside the seven bytes, which is why system 5 is
// kPartlyOutside. Offsets 0 and 4 hold the same pair, so a row giving 935 for the trunked group
// states what the file holds and is not refused.
const ByteImage kBefore(std::vector<std::uint8_t>{0x40, 0x9A, 0xF0, 0x8F, 0x40, 0x9A, 0x40});

// Writes the frequency, and nothing else.
bool Store(ByteImage& image, const std::vector<ListedField>& fields, FieldKind kind,
           std::int64_t hertz) {
  // A record with no field of this kind leaves the optional empty. Store then answers false
  // without touching the image.
  const std::optional<ListedField> field = FindField(fields, kind);
  // The && keeps WriteFrequency from being called on an empty optional. The result is true only
  // when the field exists and the write succeeds.
  return field && WriteFrequency(image, *field, hertz);
}

// Parses the CSV and judges it against a fresh Listing() and kBefore. gtest's ASSERT macros only
// work in functions returning void, hence EXPECT_TRUE here with the CSV printed on failure.
PlanOutcome Judge(const std::string& csv) {
  const std::variant<PlanTable, PlanError> table = ReadPlanTable(csv);
  EXPECT_TRUE(std::holds_alternative<PlanTable>(table)) << csv;
  // JudgePlan writes each accepted value through Store into the image it returns as outcome.after.
  // kBefore is const, and the loop later compares outcome.after with it.
  return JudgePlan(std::get<PlanTable>(table), Listing(), kBefore, Store);
}

// Renders each problem as the user would see it, with "plan.csv" as the file name. The cases can
// then compare whole messages, including the quoted line numbers.
std::vector<std::string> Lines(const PlanOutcome& outcome) {
  std::vector<std::string> lines;
  for (const PlanProblem& problem : outcome.problems) {
    lines.push_back(PlanProblemLine("plan.csv", problem));
  }
  return lines;
}

// One row of a table-driven test. what labels failures via SCOPED_TRACE, csv is the plan text,
// refused lists the expected messages in order, and changes lists the expected byte changes.
struct PlanCase {
  const char* what;
  std::string csv;
  std::vector<std::string> refused;  // empty: the plan passes
  // Each entry pairs an offset with the byte before and the byte after. For example, kBefore's
  // 0x40 at 0 and 0x9A at 1 appear as the first halves in the accepted shared-bytes cases. A
  // refused plan expects no entries.
  ByteChanges changes;
};

// Two rows reaching the same bytes must leave them the same value. A stated value counts even if
// it equals the file: 935.0000 against 915 is refused, while an empty cell defers. A location
// named twice must carry equal values after parsing, so 903 and 903.00000 agree but 903 and an
// empty cell do not. Trunked and cut records are refused only when a row would change them.
TEST(JudgePlanTest, SharedBytesContradictionsAndTheEditorsRefusals) {
  const PlanCase cases[] = {
      // Taken, this would set 915 now and 935 when the same plan is applied
      // again.
      {"one location of two sharing bytes, set; the other left as the file holds it",
       "location,frequency_mhz\n"
       "system 1 group 1,915\n"
       "system 2 group 1,935.0000\n",
       {"plan.csv line 3: system 2 group 1: 935.0000: line 2 sets 915: another row sets the same "
        "bytes to another value"},
       {}},
      {"one location of two sharing bytes, set; the other's cell empty",
       "location,frequency_mhz\n"
       "system 1 group 1,915\n"
       "system 2 group 1,\n",
       {},
       {{0, {0x40, 0x00}}, {1, {0x9A, 0x94}}}},
      {"both locations set alike",
       "location,frequency_mhz\n"
       "system 1 group 1,915.0000\n"
       "system 2 group 1,915\n",
       {},
       {{0, {0x40, 0x00}}, {1, {0x9A, 0x94}}}},
      {"the shared bytes set to two values",
       "location,frequency_mhz\n"
       "system 1 group 1,915\n"
       "system 2 group 1,916\n",
       {"plan.csv line 3: system 2 group 1: 916: line 2 sets 915: another row sets the same "
        "bytes to another value"},
       {}},
      {"one location twice, other values",
       "location,frequency_mhz\n"
       "system 3 group 1,903\n"
       "system 3 group 1,\n",
       {"plan.csv line 3: system 3 group 1: named on an earlier line with other values"},
       {}},
      {"one location twice, the same values",
       "location,frequency_mhz\n"
       "system 3 group 1,903\n"
       "system 3 group 1,903.00000\n",
       {},
       {{2, {0xF0, 0x40}}, {3, {0x8F, 0x90}}}},
      {"a trunked system and a cut record, unedited, and one set",
       "location,frequency_mhz\n"
       "system 4 group 1,935\n"
       "system 5 group 1,\n"
       "system 3 group 1,902.0125\n",
       {},
       {{2, {0xF0, 0xF1}}}},
      {"a trunked system and a cut record, edited",
       "location,frequency_mhz\n"
       "system 4 group 1,910\n"
       "system 5 group 1,910\n",
       {"plan.csv line 2: system 4 group 1: 910: Trunked System detected.",
        "plan.csv line 3: system 5 group 1: 910: the record lies partly outside the file"},
       {}},
      {"every refusal is told, in line order",
       "\n"
       "location,frequency_mhz,flags_hex,frequncy_mhz\n"
       "system 3 group 1,902.00001,,\n"
       "system 3 group 2,903,,\n"
       "system 9 group 1,903,,\n"
       "system 1 group 1,928.0125,,\n"
       "system 2 group 1,,07,\n",
       {"plan.csv line 2: frequncy_mhz: unknown column",
        "plan.csv line 3: system 3 group 1: 902.00001: not a frequency in MHz",
        "plan.csv line 4: system 3 group 2: Group Not found.",
        "plan.csv line 5: system 9 group 1: no such record in the file",
        "plan.csv line 6: system 1 group 1: 928.0125: Invalid Freq. out of range.",
        "plan.csv line 7: system 2 group 1: flags_hex 07: read-only column differs from the file"},
       {}},
      {"groups the listing does not name, as the editor answers them",
       "location,frequency_mhz\n"
       "system 3 group 0,915\n"
       "system 3 group 251,915\n"
       "system 3 group 250,915\n"
       "system 4 group 2,915\n"
       "system 9 group 2,915\n",
       {"plan.csv line 2: system 3 group 0: Invalid Group Number.",
        "plan.csv line 3: system 3 group 251: Invalid Group Number.",
        "plan.csv line 4: system 3 group 250: Group Not found.",
        "plan.csv line 5: system 4 group 2: Trunked System detected.",
        "plan.csv line 6: system 9 group 2: no such record in the file"},
       {}},
      {"a value with a decimal mark after its last digit",
       "location,frequency_mhz\n"
       "system 3 group 1,903.\n",
       {},
       {{2, {0xF0, 0x40}}, {3, {0x8F, 0x90}}}},
      {"a value with a decimal comma after its last digit",
       "location;frequency_mhz\n"
       "system 3 group 1;903,\n",
       {},
       {{2, {0xF0, 0x40}}, {3, {0x8F, 0x90}}}},
      {"a header with empty cells at its end",
       "location,frequency_mhz,,\n"
       "system 3 group 1,903,,\n",
       {},
       {{2, {0xF0, 0x40}}, {3, {0x8F, 0x90}}}},
      // A spreadsheet takes codes and hexadecimal bytes for numbers and
      // writes them back its own way: compared by the value they spell.
      {"read-only numbers as a spreadsheet rewrites them",
       "location,frequency_mhz,frequency_code,frequency_hex\n"
       "system 1 group 1,,39488.0,40 9A\n"
       "system 2 group 1,,0039488,40 9a\n"
       "system 3 group 1,,36848.000,F0 8F\n"
       "system 4 group 1,,39488,040 09A\n",
       {},
       {}},
      {"read-only numbers of other values",
       "location,frequency_mhz,frequency_code,frequency_hex\n"
       "system 1 group 1,,39488.5,40 9A\n"
       "system 2 group 1,,39489,40 9A\n"
       "system 3 group 1,,36848,F0 8F 00\n"
       "system 4 group 1,,39488,140 9A\n",
       {"plan.csv line 2: system 1 group 1: frequency_code 39488.5: read-only column differs from "
        "the file",
        "plan.csv line 3: system 2 group 1: frequency_code 39489: read-only column differs from "
        "the file",
        "plan.csv line 4: system 3 group 1: frequency_hex F0 8F 00: read-only column differs "
        "from the file",
        "plan.csv line 5: system 4 group 1: frequency_hex 140 9A: read-only column differs from "
        "the file"},
       {}},
      // Each cell of a row is judged, in the order of the plan's columns,
      // whichever way round the listing writes them.
      {"several cells of one row refused",
       "location,frequency_hex,receive_mhz,frequency_mhz,state\n"
       "system 3 group 1,F0 8F 01,915,abc,gone\n",
       {"plan.csv line 2: system 3 group 1: frequency_hex F0 8F 01: read-only column differs "
        "from the file",
        "plan.csv line 2: system 3 group 1: receive_mhz 915: this file has no such frequency",
        "plan.csv line 2: system 3 group 1: abc: not a frequency in MHz",
        "plan.csv line 2: system 3 group 1: state gone: read-only column differs from the file"},
       {}},
      // A quoted cell keeps its blanks through the reader; they are no part
      // of the value.
      {"a value with blanks inside its quotes",
       "location,frequency_mhz,frequency_hex\n"
       "system 3 group 1,\" 903\t\",\" F0 8F \"\n",
       {},
       {{2, {0xF0, 0x40}}, {3, {0x8F, 0x90}}}},
      {"no location column",
       "frequency_mhz\n915\n",
       {"plan.csv line 1: location: no location column"},
       {}},
  };
  // Every case runs against a freshly built listing and the same const kBefore, so no case sees
  // another's writes.
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanOutcome outcome = Judge(c.csv);
    // The whole list is compared, so both the order of the messages (line order, then column order
    // within a row) and their count are checked.
    EXPECT_EQ(Lines(outcome), c.refused);
    EXPECT_EQ(outcome.changes, c.changes);
    // Any refusal cancels the whole plan: outcome.after must equal kBefore byte for byte. In
    // "every refusal is told", the row for system 3 group 1 fails only on its value, yet no row is
    // stored.
    if (!c.refused.empty()) {
      EXPECT_EQ(outcome.after.Bytes(), kBefore.Bytes());
    }
  }
}

// Systems that overlap as no editor would lay them out: system 1's second
// record lies over system 2's group count (2) and trunk marker (3), and
// system 3's record begins on the high byte of system 2's (5).
FileListing OverlappingListing() {
  // Record (1,2) covers bytes 2 and 3, (2,1) covers 4 and 5, and (3,1) covers 5 and 6. The last
  // two therefore share byte 5.
  FileListing listing{"test file",
                      {{Group(1, 1), RecordState::kInUse, {Frequency(0)}},
                       {Group(1, 2), RecordState::kInUse, {Frequency(2)}},
                       {Group(2, 1), RecordState::kInUse, {Frequency(4)}},
                       {Group(3, 1), RecordState::kInUse, {Frequency(5)}}}};
  // Structure bytes are bytes the listing reads as something other than a field. A store is
  // refused for naming only those whose byte it would actually change: 905.2 in system 1 group 2
  // alters byte 3 alone, so only the trunk marker is named. Byte 7 lies outside every field.
  listing.structure = {{2, SystemLocation(2), StructureByte::Role::kGroupCount},
                       {3, SystemLocation(2), StructureByte::Role::kTrunkMarker},
                       {7, Group(3, 1), StructureByte::Role::kGroupNumber}};
  // Same group range as Listing(), so only the overlap rules decide these cases.
  listing.first_group_number = 1;
  listing.last_group_number = 250;
  return listing;
}

// 935.0000, 902.0000 (F0 8F), 902.0000 again, then 8F 01.
const ByteImage kOverlapping(std::vector<std::uint8_t>{0x40, 0x9A, 0xF0, 0x8F, 0xF0, 0x8F, 0x01,
                                                       0x05});

// Bytes shared with another field or a structure byte may be written only if they keep their
// value, and the message names every other reading affected. For example, 902.0125 in system 2
// group 1 turns byte 4 from F0 to F1 and keeps byte 5, which system 3 reads, so it passes.
TEST(JudgePlanTest, AValueNeverChangesBytesReadElsewhere) {
  const PlanCase cases[] = {
      {"a record over another system's header, set",
       "location,frequency_mhz\n"
       "system 1 group 2,915\n",
       {"plan.csv line 2: system 1 group 2: 915: also system 2 group count; system 2 trunk "
        "marker: the value would change bytes read elsewhere"},
       {}},
      {"a value that changes only the header's second byte",
       "location,frequency_mhz\n"
       "system 1 group 2,905.2\n",
       {"plan.csv line 2: system 1 group 2: 905.2: also system 2 trunk marker: the value would "
        "change bytes read elsewhere"},
       {}},
      {"a record over another's high byte, set",
       "location,frequency_mhz\n"
       "system 2 group 1,915\n",
       {"plan.csv line 2: system 2 group 1: 915: also system 3 group 1 frequency: the value "
        "would change bytes read elsewhere"},
       {}},
      {"a value that keeps the shared byte",
       "location,frequency_mhz\n"
       "system 2 group 1,902.0125\n",
       {},
       {{4, {0xF0, 0xF1}}}},
      {"every row as the file holds it",
       "location,frequency_mhz\n"
       "system 1 group 1,935\n"
       "system 1 group 2,902\n"
       "system 2 group 1,902.0000\n"
       "system 3 group 1,\n",
       {},
       {}},
      {"among values taken, one refused: nothing set",
       "location,frequency_mhz\n"
       "system 1 group 1,915\n"
       "system 1 group 2,915\n",
       {"plan.csv line 3: system 1 group 2: 915: also system 2 group count; system 2 trunk "
        "marker: the value would change bytes read elsewhere"},
       {}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::variant<PlanTable, PlanError> table = ReadPlanTable(c.csv);
    // ASSERT stops the case before std::get, which throws std::bad_variant_access when the parse
    // gave a PlanError.
    ASSERT_TRUE(std::holds_alternative<PlanTable>(table)) << c.csv;
    const PlanOutcome outcome =
        JudgePlan(std::get<PlanTable>(table), OverlappingListing(), kOverlapping, Store);
    EXPECT_EQ(Lines(outcome), c.refused);
    EXPECT_EQ(outcome.changes, c.changes);
    // In the last case, system 1 group 1's 915 would pass on its own. Nothing is set, because the
    // row after it is refused.
    if (!c.refused.empty()) {
      EXPECT_EQ(outcome.after.Bytes(), kOverlapping.Bytes());
    }
  }
}

// The same, for one value typed on its own (the page's cell).
TEST(ByteReadingsTest, NamesWhatElseAStoreChanged) {
  const FileListing listing = OverlappingListing();
  // Built from the listing; given a record and two images, it names the other readings whose bytes
  // differ between them.
  const ByteReadings readings(listing);
  ByteImage after = kOverlapping;
  // Byte 3 is both the high byte of record (1,2)'s field and system 2's trunk marker.
  after.WriteByte(3, 0x90);
  after.WriteByte(7, 0x06);  // a byte of no field of the record: not looked at
  // Only the trunk marker is named. Byte 2, the group count, is unchanged, and the record's own
  // field is not reported against itself.
  EXPECT_EQ(readings.OthersChanged(listing.records[1], kOverlapping, after),
            (std::vector<std::string>{"system 2 trunk marker"}));
  // Record (1,1) covers bytes 0 and 1, neither of which changed, so nothing is named although the
  // image differs at 3 and 7.
  EXPECT_EQ(readings.OthersChanged(listing.records[0], kOverlapping, after),
            std::vector<std::string>{});
  // The names are joined by "; " after "also", the same subject the plan messages put before "the
  // value would change bytes read elsewhere".
  EXPECT_EQ(OtherReadingsSubject({"system 2 group count", "system 3 group 1 frequency"}),
            "also system 2 group count; system 3 group 1 frequency");
}

// A cell is shown as it is: characters that would reorder or hide the
// message around them are shown by their bytes, as control characters are.
TEST(PrintablePlanTextTest, EscapesInvisibleFormattingCharacters) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"system 1 group 1: 915", "system 1 group 1: 915"},
      {"\xE2\x80\xAE"
       "519",
       "\\xe2\\x80\\xae519"},  // right-to-left override
      {"91\xEF\xBB\xBF"
       "5",
       "91\\xef\\xbb\\xbf5"},  // byte order mark
      {"a\xE2\x81\xA6"
       "b\xE2\x80\x8F",
       "a\\xe2\\x81\\xa6b\\xe2\\x80\\x8f"},
      {"\x1B[2J\xD8\x9C", "\\x1b[2J\\xd8\\x9c"},
      {"\xE2\x80\xA6 caf\xC3\xA9", "\xE2\x80\xA6 caf\xC3\xA9"},  // an ellipsis, an accent
  };
  // Ordinary printable text, including multi-byte UTF-8 letters and punctuation, passes unchanged.
  // Each byte of a control or hidden formatting character is written as a lowercase \x escape,
  // while printable neighbours such as "[2J" stay as they are.
  for (const auto& c : cases) EXPECT_EQ(PrintablePlanText(c.text), c.shown) << c.shown;
}

// These strings are compared letter for letter. The plan's refusal messages and the DAT editor's
// dialogue transcripts both print them exactly as given here.
TEST(JudgePlanTest, EditorRefusalsKeepTheEditorsTexts) {
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kOutOfRange), "Invalid Freq. out of range.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kOffRaster), "Invailid Freq. Not a 12.5kc step.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kTrunked), "Trunked System detected.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kInvalidGroup), "Invalid Group Number.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kGroupNotFound), "Group Not found.");
}

}  // namespace
}  // namespace rfretune
