#include "formats/kpg25d/kpg25d_editor.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/core/spotedit_frame.h"
#include "formats/kpg25d/kpg25d_layout.h"
#include "formats/kpg25d/kpg25d_listing.h"

namespace rfretune {
namespace {

constexpr std::string_view kRuleLine = "          -----------------------------------------  ";
constexpr SpoteditScreens kScreens{
    .title_line = "          RFRETUNE-Spotedit (TK-941) KPG25D data file. ",
    .start_rule_line = kRuleLine,
    .frequency_rule_line = kRuleLine,
    .information_text = "        Current Freq. info for System -",
};

constexpr std::string_view kFrequencyQuestion = "Enter Freq: (902-928mhz) / 0 to Quit:";

class Kpg25dEditor : public SpoteditFrame {
 public:
  explicit Kpg25dEditor(WorkContext& context) : SpoteditFrame(context, kScreens) {}

 private:
  SpoteditSystem ReadSystem(int number) override {
    system_ = ReadKpg25dSystemEntry(image(), number - 1);
    return Kpg25dSystemStateOf(image(), system_).offered;
  }

  // The system is not looked at again after a write: the group is found
  // again through the pointer read when the system was chosen.
  SpoteditSystem RecheckSystemAfterWrite() override { return SpoteditSystem::kEditable; }

  // A group number that is not a number at all passes here and is then
  // not found.
  bool GroupNumberInRange(float group) const override {
    return !(group < kKpg25dFirstGroupNumber || group > kKpg25dLastGroupNumber);
  }

  void ForEachGroupRecord(const CandidateVisit& visit) override {
    // The group count is read afresh on every search, the pointer is not.
    Kpg25dSystemEntry entry = system_;
    entry.group_count = ReadKpg25dSystemEntry(image(), system_.slot).group_count;
    ForEachKpg25dSystemRecord(image(), entry, [&](const Kpg25dRecord& record) {
      if (record.inside) visit({record.offset, record.group_number});
    });
  }

  void DrawFrequencyLines(std::int64_t offset) override {
    const Kpg25dRecord record = ReadKpg25dRecord(image(), offset);
    const ListedField field = *FindField(record.Fields(), FieldKind::kFrequency);
    console().PrintText("          Freq. : ");
    console().PrintText(SpoteditFrequencyText(field, FieldBytes(image(), field)));
    console().PrintText(" Mhz.");
    console().PrintLine((record.flags & kKpg25dTalkAroundOff) != 0 ? "     Talk Around = N"
                                                                   : "     Talk Around = Y");
  }

  // A record has one frequency: the frequency question follows at once.
  SpoteditChoice ChooseField() override {
    return {.kind = SpoteditChoice::kField, .field = 0, .asked = false};
  }
  std::string_view FrequencyLead(int) const override { return ""; }
  std::string_view FrequencyPrompt(int) const override { return kFrequencyQuestion; }

  // Every write turns talk-around on.
  void StoreFrequency(std::int64_t offset, int, std::int64_t hundred_hertz) override {
    std::vector<StructureByte> structure;
    std::vector<std::uint8_t> held;
    if (Noticed()) {
      // The TK-941's listing: the TK-940's has the same structure.
      if (const std::optional<FileListing> listing = ListTk941File(image())) {
        structure = listing->structure;
      }
      for (const StructureByte& byte : structure) held.push_back(image().ReadByte(byte.offset));
    }
    StoreKpg25dFrequency(image(), ReadKpg25dRecord(image(), offset).Fields(), FieldKind::kFrequency,
                         HertzOf(hundred_hertz));
    TellChangedStructure(structure, held);
  }

  Kpg25dSystemEntry system_;
};

}  // namespace

bool Kpg25dSpotedit(WorkContext& context) { return Kpg25dEditor(context).Run(); }

}  // namespace rfretune
