// Recognition, the system table, the walk and the pure frequency
// conversions of the .DAT layout, and the batch rules of both variants byte
// by byte.
#include "formats/dat/dat_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "formats/dat/dat_fixtures.h"
#include "formats/dat/dat_rules.h"

namespace rfretune {
namespace {

// Checks the .DAT layout helpers against small images built by DatImage. It covers variant
// recognition from two signature bytes, the per-system entry table, the offsets derived from a
// base, the record walk, the Spotedit text and packing of frequency codes, and the megahertz move
// rules. Most tests run a table of cases through one helper and print the inputs on failure. The
// rule tests go through ExpectRules, which also demands that ConvertDatFrequency report an
// unchanged value as an empty optional. The last test feeds each move's result back in, to show
// that no rule chains into another.
const DatVariantDescription& k49 = kKpg49dDescription;
const DatVariantDescription& k35 = kKpg35dDescription;

// Only bytes 3 and 4 decide the variant, so a 5-byte file is recognized while a 4-byte one,
// lacking byte 4, is not. Swapped or mixed pairs such as '4','5' or '9','4' match neither variant.
TEST(RecognizeDatVariantTest, SignatureBytesAtThreeAndFour) {
  const struct {
    std::int64_t size;
    std::uint8_t third;
    std::uint8_t fourth;
    const DatVariantDescription* expected;
  } cases[] = {
      {300, '4', '9', &k49},    {300, '3', '5', &k35},
      {5, '4', '9', &k49},  // nothing but the signature is looked at
      {5, '3', '5', &k35},      {300, '4', '5', nullptr},
      {300, '3', '9', nullptr}, {300, '9', '4', nullptr},
      {300, '5', '3', nullptr}, {300, 0, 0, nullptr},
      {4, '4', '9', nullptr},  // the fourth signature byte is missing
      {4, '3', '5', nullptr},   {0, '4', '9', nullptr},
  };
  for (const auto& c : cases) {
    DatImage image(k49, c.size);
    image.SetByte(3, c.third).SetByte(4, c.fourth);
    EXPECT_EQ(RecognizeDatVariant(image), c.expected)
        << "size " << c.size << " bytes " << int{c.third} << " " << int{c.fourth};
  }
}

// A byte of 255 in either place marks the system absent. Otherwise the base is high * 256 + low +
// 51: low 149 and high 0 give 149 + 51 = 200, and 0x34, 0x12 give 0x1234 + 51.
TEST(DatSystemEntryTest, AbsentByEitherByteOtherwiseBaseFromBothBytes) {
  const struct {
    std::uint8_t low;
    std::uint8_t high;
    bool present;
    std::int64_t base;
  } cases[] = {
      {255, 0, false, 0},
      {255, 17, false, 0},
      {0, 255, false, 0},
      {17, 255, false, 0},
      {255, 255, false, 0},
      {0, 0, true, 51},
      {149, 0, true, 200},
      {0x34, 0x12, true, 0x1234 + 51},
      {254, 254, true, 254 * 256 + 254 + 51},
  };
  for (const auto& c : cases) {
    // Stepping by 31 checks system 1 and then system 32 with the same bytes, so an offset error at
    // either end of the table shows.
    for (int system = 1; system <= kDatSystemCount; system += 31) {
      DatImage image(k49, 200);
      image.SetEntry(system, c.low, c.high);
      // The entry of system s lies at 50 + 2 (s - 1), low byte first.
      ASSERT_EQ(image.ReadByte(48 + 2 * system), c.low);
      ASSERT_EQ(image.ReadByte(49 + 2 * system), c.high);
      const DatSystemEntry entry = ReadDatSystemEntry(image, system);
      EXPECT_EQ(entry.Present(), c.present) << int{c.low} << " " << int{c.high};
      if (c.present) {
        EXPECT_EQ(entry.Base(), c.base);
      }
    }
  }
}

// The size alone makes an entry absent here. System 26's low byte is set to 0, not 255, yet its
// high byte at 101 lies one past the end of a 101-byte file. System 32's entry at 112 and 113 lies
// wholly past the end.
TEST(DatSystemEntryTest, EntryNotWhollyInsideTheFileIsAbsent) {
  DatImage image(k49, 101);  // ends inside the entry of system 26 (100, 101)
  image.SetEntry(25, 0, 0).SetByte(100, 0);
  EXPECT_TRUE(ReadDatSystemEntry(image, 25).Present());
  EXPECT_FALSE(ReadDatSystemEntry(image, 26).Present());
  EXPECT_FALSE(ReadDatSystemEntry(image, 32).Present());
}

// KPG49D keeps both fields at the base and base + 1. KPG35D keeps them in two tables indexed by
// system, at 113 + s and 145 + s, so its base plays no part.
TEST(DatSystemFieldsTest, GroupCountAndTrunkMarkerPlacesPerVariant) {
  // KPG49D: at the base and the byte after it; KPG35D: tables at 114 and 146.
  EXPECT_EQ(DatGroupCountOffset(k49, 1, 200), 200);
  EXPECT_EQ(DatTrunkMarkerOffset(k49, 1, 200), 201);
  EXPECT_EQ(DatGroupCountOffset(k35, 1, 200), 114);
  EXPECT_EQ(DatTrunkMarkerOffset(k35, 1, 200), 146);
  EXPECT_EQ(DatGroupCountOffset(k35, 32, 200), 145);
  EXPECT_EQ(DatTrunkMarkerOffset(k35, 32, 200), 177);
  // Record fields from the origin R = P + 32 j.
  EXPECT_EQ(DatRecordOrigin(200, 3), 296);
  EXPECT_EQ(DatGroupNumberOffset(296), 327);
  EXPECT_EQ(DatFrequencyOffset(296, DatRole::kReceive), 328);
  EXPECT_EQ(DatFrequencyOffset(296, DatRole::kTransmit), 332);
  EXPECT_EQ(DatAttributeOffset(296, DatRole::kReceive), 336);
  EXPECT_EQ(DatAttributeOffset(296, DatRole::kTransmit), 337);
}

// Systems are added out of order, system 2 is trunked with no records, and system 4 is marked
// absent by its 255 byte. The walk must still visit 1 before 3 and report nothing for 2 or 4.
TEST(DatWalkTest, VisitsPresentSystemsInOrderAndOnlyRecordsInsideTheFile) {
  for (const DatVariantDescription* variant : kDatVariants) {
    DatImage image(*variant, 380);
    image
        .AddSystem(3, 320, {{1}, {2}})  // record 1 (origin 352) runs past 380
        .AddSystem(1, 200, {{1}, {2}, {3}})
        .AddSystem(2, 180, {}, /*trunked=*/true)
        .SetEntry(4, 255, 0);
    using Visit = std::tuple<int, int, std::int64_t, bool>;  // system, index, origin, inside
    // Rerunning after Resize shows that the walk judges each record against the image's current
    // size.
    const auto walk = [&] {
      std::vector<Visit> visited;
      ForEachDatRecord(image, *variant, [&](const DatRecord& record) {
        visited.emplace_back(record.system_number, record.index, record.origin, record.inside);
      });
      return visited;
    };
    // Record 1 of system 3 runs past the end: reported, but not inside.
    const std::vector<Visit> expected = {{1, 0, 200, true},
                                         {1, 1, 232, true},
                                         {1, 2, 264, true},
                                         {3, 0, 320, true},
                                         {3, 1, 352, false}};
    EXPECT_EQ(walk(), expected) << variant->name;

    // Record 1 of system 3 is inside once the file holds its last used byte.
    image.Resize(352 + 31 + DatRecordUsedSize(*variant));
    EXPECT_EQ(walk().back(), (Visit{3, 1, 352, true})) << variant->name;
  }
}

// The Spotedit screen's text of a frequency field holding the code, in the
// variant's own field.
std::string ScreenText(const DatVariantDescription& variant, const DatFrequencyCode& code) {
  // A default record that carries only the variant's hertz per code unit supplies the frequency
  // field that SpoteditFrequencyText formats.
  DatRecord record;
  record.hertz_per_code_unit = variant.hertz_per_code_unit;
  const ListedField field = *FindField(record.Fields(), DatFrequencyKind(DatRole::kReceive));
  return SpoteditFrequencyText(field, std::vector<std::uint8_t>(code.begin(), code.end()));
}

TEST(DatFrequencyTextTest, HexDigitsOfTheFourBytes) {
  const struct {
    DatFrequencyCode code;  // start .. start + 3
    const char* text;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, "000.0000"}, {{0xFF, 0xFF, 0xFF, 0xFF}, "FFF.FFFF"},
      {{0x0A, 0x00, 0x00, 0x90}, "900.000A"},  // a byte of 10 to 15 adds one character
      {{0x00, 0x25, 0x21, 0x90}, "902.1250"},  // KPG49D, 10 Hz digit not shown
      {{0x50, 0x12, 0x02, 0x09}, "902.1250"},  // KPG35D, leading 0 not shown
      {{0x75, 0x98, 0x27, 0x09}, "927.9875"}, {{0x50, 0x87, 0x79, 0x92}, "927.9875"},
      {{0x0B, 0x0C, 0x0D, 0x0E}, "EDC.EDCB"},  // shortest text: four characters
  };
  // Every code is checked under both variants. The text depends on the four bytes alone, so the
  // KPG49D and KPG35D codes of 902.125 both read 902.1250.
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenText(k49, c.code), c.text) << c.text;
    EXPECT_EQ(ScreenText(k35, c.code), c.text) << c.text;
  }
}

TEST(DatEncodeFrequencyTest, PackedDigitsPerVariantLeastSignificantPairFirst) {
  const struct {
    const DatVariantDescription* variant;
    const char* mhz;
    const char* decimals;
    DatFrequencyCode code;
  } cases[] = {
      {&k49, "902", "0125", {0x50, 0x12, 0x20, 0x90}},
      {&k35, "902", "0125", {0x25, 0x01, 0x02, 0x09}},
      {&k49, "927", "9875", {0x50, 0x87, 0x79, 0x92}},
      {&k35, "927", "9875", {0x75, 0x98, 0x27, 0x09}},
      {&k49, "927", "1250", {0x00, 0x25, 0x71, 0x92}},
      {&k35, "927", "1250", {0x50, 0x12, 0x27, 0x09}},
      {&k49, "928", "0000", {0x00, 0x00, 0x80, 0x92}},
      {&k35, "928", "0000", {0x00, 0x00, 0x28, 0x09}},
  };
  for (const auto& c : cases) {
    // The value is MHz times 10000 plus the four decimals: 902.0125 gives 9020125. KPG35D packs
    // the eight digits 09020125 as 25 01 02 09. KPG49D carries one more decimal, 90201250, packed
    // as 50 12 20 90. Each code must then read back as the same text.
    const DatFrequencyCode code =
        DatEncodeFrequency(*c.variant, std::stoll(c.mhz) * 10000 + std::stoll(c.decimals));
    EXPECT_EQ(code, c.code) << c.variant->name << " " << c.mhz << "." << c.decimals;
    EXPECT_EQ(ScreenText(*c.variant, code), std::string(c.mhz) + "." + c.decimals);
  }
}

// One expected conversion for one variant and role: the megahertz bytes, low first, before and
// after ConvertDatFrequency. An after equal to before means no move.
struct RuleCase {
  const DatVariantDescription* variant;
  DatRole role;
  DatMhzBytes before;  // {low, high}
  DatMhzBytes after;
};

// A case whose bytes stay must give nothing rather than the same bytes.
void ExpectRules(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    // An empty result stands for an unchanged value, so value_or keeps the input bytes for the
    // comparison.
    const std::optional<DatMhzBytes> moved = ConvertDatFrequency(*c.variant, c.role, c.before);
    const DatMhzBytes after = moved.value_or(c.before);
    EXPECT_EQ(after, c.after) << c.variant->name
                              << (c.role == DatRole::kReceive ? " receive " : " transmit ")
                              << std::hex << "high " << int{c.before[1]} << " low "
                              << int{c.before[0]} << " gave high " << int{after[1]} << " low "
                              << int{after[0]};
    // The optional must be set exactly when the bytes change, so a rule that maps bytes to
    // themselves fails here.
    EXPECT_EQ(moved.has_value(), c.after != c.before) << c.variant->name;
  }
}

constexpr DatRole kRx = DatRole::kReceive;
constexpr DatRole kTx = DatRole::kTransmit;

// KPG49D's two bytes read as four digits, high byte first: {0x50, 0x93} is 935.0 and moves to
// {0x70, 0x92}, which is 927.0. Each range is tried at its first and last low byte and just
// outside it, where bytes such as 0x4F and 0x5A are no decimal digits and stay.
TEST(DatRulesTest, Kpg49dEveryRuleAtItsBounds) {
  ExpectRules({
      // 935 -> 927
      {&k49, kRx, {0x4F, 0x93}, {0x4F, 0x93}},
      {&k49, kRx, {0x50, 0x93}, {0x70, 0x92}},
      {&k49, kRx, {0x59, 0x93}, {0x79, 0x92}},
      {&k49, kRx, {0x5A, 0x93}, {0x5A, 0x93}},
      // 936 -> 919
      {&k49, kRx, {0x5F, 0x93}, {0x5F, 0x93}},
      {&k49, kRx, {0x60, 0x93}, {0x90, 0x91}},
      {&k49, kRx, {0x69, 0x93}, {0x99, 0x91}},
      {&k49, kRx, {0x6A, 0x93}, {0x6A, 0x93}},
      // 937, 938 -> 920, 921
      {&k49, kRx, {0x6F, 0x93}, {0x6F, 0x93}},
      {&k49, kRx, {0x70, 0x93}, {0x00, 0x92}},
      {&k49, kRx, {0x89, 0x93}, {0x19, 0x92}},
      {&k49, kRx, {0x8A, 0x93}, {0x8A, 0x93}},
      // 939 -> 926
      {&k49, kRx, {0x8F, 0x93}, {0x8F, 0x93}},
      {&k49, kRx, {0x90, 0x93}, {0x60, 0x92}},
      {&k49, kRx, {0x99, 0x93}, {0x69, 0x92}},
      {&k49, kRx, {0x9A, 0x93}, {0x9A, 0x93}},
      // 896 -> 902
      {&k49, kTx, {0x5F, 0x89}, {0x5F, 0x89}},
      {&k49, kTx, {0x60, 0x89}, {0x20, 0x90}},
      {&k49, kTx, {0x6F, 0x89}, {0x2F, 0x90}},
      // 897-899 -> 907-909
      {&k49, kTx, {0x70, 0x89}, {0x70, 0x90}},
      {&k49, kTx, {0x99, 0x89}, {0x99, 0x90}},
      {&k49, kTx, {0x9A, 0x89}, {0x9A, 0x89}},
      // 900 -> 903
      {&k49, kTx, {0x00, 0x90}, {0x30, 0x90}},
      {&k49, kTx, {0x09, 0x90}, {0x39, 0x90}},
      {&k49, kTx, {0x10, 0x90}, {0x10, 0x90}},
      // Other hundreds and tens stay.
      {&k49, kRx, {0x55, 0x92}, {0x55, 0x92}},
      {&k49, kRx, {0x55, 0x94}, {0x55, 0x94}},
      {&k49, kTx, {0x65, 0x88}, {0x65, 0x88}},
  });
}

// Each KPG49D rule covers only receive or only transmit, so the same megahertz under the other
// role must stay.
TEST(DatRulesTest, Kpg49dRulesBelongToTheirRole) {
  ExpectRules({
      {&k49, kRx, {0x65, 0x89}, {0x65, 0x89}},  // receive 896.5
      {&k49, kRx, {0x75, 0x89}, {0x75, 0x89}},  // receive 897.5
      {&k49, kRx, {0x05, 0x90}, {0x05, 0x90}},  // receive 900.5
      {&k49, kTx, {0x55, 0x93}, {0x55, 0x93}},  // transmit 935.5
      {&k49, kTx, {0x95, 0x93}, {0x95, 0x93}},  // transmit 939.5
  });
}

// In KPG35D the low byte holds tens and units and the high byte holds hundreds. So {0x35, 0x09} is
// 935 and becomes 927 under either role.
TEST(DatRulesTest, Kpg35dMovesTheWholeMegahertzOfTheTableOnBothRoles) {
  const struct {
    DatMhzBytes before;
    DatMhzBytes after;
  } moves[] = {
      {{0x35, 0x09}, {0x27, 0x09}}, {{0x36, 0x09}, {0x19, 0x09}}, {{0x37, 0x09}, {0x20, 0x09}},
      {{0x38, 0x09}, {0x21, 0x09}}, {{0x39, 0x09}, {0x26, 0x09}}, {{0x96, 0x08}, {0x02, 0x09}},
      {{0x97, 0x08}, {0x07, 0x09}}, {{0x98, 0x08}, {0x08, 0x09}}, {{0x99, 0x08}, {0x09, 0x09}},
      {{0x00, 0x09}, {0x03, 0x09}},
  };
  std::vector<RuleCase> cases;
  for (const auto& move : moves) {
    cases.push_back({&k35, kRx, move.before, move.after});
    cases.push_back({&k35, kTx, move.before, move.after});
  }
  ExpectRules(cases);
}

TEST(DatRulesTest, Kpg35dLeavesEveryOtherMegahertzAlone) {
  // Testing one byte alone would move all of these: 851 -> 951, 435 -> 427,
  // 800 -> 903, 000 -> 003, 835 -> 827, 996 -> 902, 0x0A00 -> 0x0A03.
  const DatMhzBytes stays[] = {
      {0x51, 0x08}, {0x35, 0x04}, {0x00, 0x08}, {0x00, 0x00}, {0x35, 0x08},
      {0x96, 0x09}, {0x00, 0x0A}, {0x34, 0x09}, {0x40, 0x09}, {0x95, 0x08},
      {0x01, 0x09}, {0x02, 0x09}, {0x27, 0x09}, {0x28, 0x09}, {0x35, 0x19},
  };
  // Each value stays under both roles. Cases such as {0x35, 0x04} or {0x96, 0x09} prove that a
  // rule matches the low and high byte together.
  std::vector<RuleCase> cases;
  for (const DatMhzBytes& bytes : stays) {
    cases.push_back({&k35, kRx, bytes, bytes});
    cases.push_back({&k35, kTx, bytes, bytes});
  }
  ExpectRules(cases);
}

TEST(DatRulesTest, MovedFrequenciesStayWhereTheyAre) {
  // Every target of a move is left alone by a second pass.
  for (const DatVariantRules& table : kDatVariantRules) {
    const DatVariantDescription* variant = table.variant;
    for (const DatMoveRule& rule : table.rules) {
      // Every low byte in each rule's range is tried for each role the rule covers. The first
      // conversion must move it and the second must return nothing, so no target falls inside
      // another rule.
      for (int low = rule.low_first; low <= rule.low_last; ++low) {
        for (DatRole role : kDatRoles) {
          const bool applies = role == kRx ? rule.receive : rule.transmit;
          if (!applies) continue;
          const auto once =
              ConvertDatFrequency(*variant, role, {static_cast<std::uint8_t>(low), rule.high});
          ASSERT_TRUE(once.has_value()) << variant->name;
          EXPECT_EQ(ConvertDatFrequency(*variant, role, *once), std::nullopt) << variant->name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rfretune
