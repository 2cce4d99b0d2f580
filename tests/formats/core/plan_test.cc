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

constexpr FieldCoding kCode{FieldCoding::Kind::kCode, 36848, false, 0};

ListedField Frequency(std::int64_t offset) { return {FieldKind::kFrequency, offset, 2, kCode}; }

Location Group(int system, int group) {
  return {Location::Unit::kSystem, system, Location::Part::kGroup, group};
}

// Systems 1 and 2 both lead to the record at 0 (code 0x9A40, 935.0000 MHz);
// system 3's record is at 2 (902.0000 MHz), system 4 is trunked (at 4),
// and system 5's record is cut by the end of the file (at 6).
FileListing Listing() {
  return {"test file",
          {{Group(1, 1), RecordState::kInUse, {Frequency(0)}},
           {Group(2, 1), RecordState::kInUse, {Frequency(0)}},
           {Group(3, 1), RecordState::kInUse, {Frequency(2)}},
           {Group(4, 1), RecordState::kTrunked, {Frequency(4)}},
           {Group(5, 1), RecordState::kPartlyOutside, {Frequency(6)}}}};
}

const ByteImage kBefore(std::vector<std::uint8_t>{0x40, 0x9A, 0xF0, 0x8F, 0x40, 0x9A, 0x40});

// Writes the frequency, and nothing else.
bool Store(ByteImage& image, const std::vector<ListedField>& fields, FieldKind kind,
           std::int64_t hertz) {
  const std::optional<ListedField> field = FindField(fields, kind);
  return field && WriteFrequency(image, *field, hertz);
}

PlanOutcome Judge(const std::string& csv) {
  const std::variant<PlanTable, PlanError> table = ReadPlanTable(csv);
  EXPECT_TRUE(std::holds_alternative<PlanTable>(table)) << csv;
  return JudgePlan(std::get<PlanTable>(table), Listing(), kBefore, Store);
}

std::vector<std::string> Lines(const PlanOutcome& outcome) {
  std::vector<std::string> lines;
  for (const PlanProblem& problem : outcome.problems) {
    lines.push_back(PlanProblemLine("plan.csv", problem));
  }
  return lines;
}

struct PlanCase {
  const char* what;
  std::string csv;
  std::vector<std::string> refused;  // empty: the plan passes
  ByteChanges changes;
};

TEST(JudgePlanTest, SharedBytesContradictionsAndTheEditorsRefusals) {
  const PlanCase cases[] = {
      {"one location of two sharing bytes, set; the other unedited",
       "location,frequency_mhz\n"
       "system 1 group 1,915\n"
       "system 2 group 1,935.0000\n",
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
        "plan.csv line 4: system 3 group 2: Invalid Group Number.",
        "plan.csv line 5: system 9 group 1: no such record in the file",
        "plan.csv line 6: system 1 group 1: 928.0125: Invalid Freq. out of range.",
        "plan.csv line 7: system 2 group 1: flags_hex 07: read-only column differs from the file"},
       {}},
      {"no location column",
       "frequency_mhz\n915\n",
       {"plan.csv line 1: location: no location column"},
       {}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanOutcome outcome = Judge(c.csv);
    EXPECT_EQ(Lines(outcome), c.refused);
    EXPECT_EQ(outcome.changes, c.changes);
    if (!c.refused.empty()) {
      EXPECT_EQ(outcome.after.Bytes(), kBefore.Bytes());
    }
  }
}

TEST(JudgePlanTest, EditorRefusalsKeepTheEditorsTexts) {
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kOutOfRange), "Invalid Freq. out of range.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kOffRaster), "Invailid Freq. Not a 12.5kc step.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kTrunked), "Trunked System detected.");
  EXPECT_EQ(PlanRefusalText(PlanRefusal::kInvalidGroup), "Invalid Group Number.");
}

}  // namespace
}  // namespace rfretune
