/*
 * Runs the Spotedit dialogue over a .DAT image, filling in the frame's hooks for the variant the
 * signature names. Choosing a system reads its table entry and keeps it; the record walk and the
 * recheck after a write both reuse that entry. Records are offered by origin and group number,
 * then drawn and written through the record's field list.
 */
#include "formats/dat/dat_editor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/core/spotedit_frame.h"
#include "formats/dat/dat_listing.h"
#include "formats/dat/dat_texts.h"

namespace rfretune {
namespace {

constexpr std::string_view kChoiceQuestion =
    "Enter R to change RX, T to change TX, or Q / Enter to Quit:";
constexpr std::string_view kReceiveLabel = "        Rx Freq. : ";
constexpr std::string_view kTransmitLabel = "        Tx Freq. : ";
constexpr std::string_view kReceiveEntry = "Enter RX Freq: (902-928mhz) ";
constexpr std::string_view kTransmitEntry = "Enter TX Freq: (902-928mhz) ";

// Field 0 is receive; any other number is transmit, including the 1 that ChooseField gives for T.
DatRole RoleOf(int field) { return field == 0 ? DatRole::kReceive : DatRole::kTransmit; }

class DatEditor : public SpoteditFrame {
 public:
  DatEditor(WorkContext& context, const DatVariantDescription& variant)
      : SpoteditFrame(context, DatTextsOf(variant).screens), variant_(variant) {}

 private:
  SpoteditSystem ReadSystem(int number) override {
    entry_ = ReadDatSystemEntry(image(), number);
    return DatSystemStateOf(image(), variant_, entry_).offered;
  }

  // The entry is kept from the choice of the system; the trunk marker is
  // read afresh.
  SpoteditSystem RecheckSystemAfterWrite() override {
    return DatSystemStateOf(image(), variant_, entry_).offered;
  }

  bool GroupNumberInRange(float group) const override {
    return group >= kDatFirstGroupNumber && group <= kDatLastGroupNumber;
  }

  // Records with any used byte outside the file are passed over, so none of them is offered for
  // writing.
  void ForEachGroupRecord(const CandidateVisit& visit) override {
    ForEachDatSystemRecord(image(), variant_, entry_, [&](const DatRecord& record) {
      if (record.inside) visit({record.origin, record.group_number});
    });
  }

  void DrawFrequencyLines(std::int64_t origin) override {
    const std::vector<ListedField> fields = ReadDatRecord(image(), variant_, origin).Fields();
    console().PrintToNextZone(std::string(kReceiveLabel) +
                              FrequencyText(fields, DatRole::kReceive));
    console().PrintLine(std::string(kTransmitLabel) + FrequencyText(fields, DatRole::kTransmit));
  }

  std::string FrequencyText(const std::vector<ListedField>& fields, DatRole role) {
    const ListedField field = *FindField(fields, DatFrequencyKind(role));
    return SpoteditFrequencyText(field, FieldBytes(image(), field));
  }

  SpoteditChoice ChooseField() override {
    const std::string choice = console().AskText(kChoiceQuestion);
    // An empty answer or Q in either case goes back; any text other than R or T asks again.
    if (choice.empty() || choice == "Q" || choice == "q") return {.kind = SpoteditChoice::kBack};
    if (choice == "R" || choice == "r") return {.kind = SpoteditChoice::kField, .field = 0};
    if (choice == "T" || choice == "t") return {.kind = SpoteditChoice::kField, .field = 1};
    return {.kind = SpoteditChoice::kAgain};
  }

  std::string_view FrequencyLead(int field) const override {
    return RoleOf(field) == DatRole::kReceive ? kReceiveEntry : kTransmitEntry;
  }
  std::string_view FrequencyPrompt(int) const override { return ""; }

  void StoreFrequency(std::int64_t origin, int field, std::int64_t hundred_hertz) override {
    std::vector<StructureByte> structure;
    std::vector<std::uint8_t> held;
    // When Noticed() holds, the listing's structure bytes and their present values are captured
    // before the write, so TellChangedStructure receives what they held; otherwise it receives two
    // empty lists.
    if (Noticed()) {
      if (const std::optional<FileListing> listing = ListDatFile(image())) {
        structure = listing->structure;
      }
      for (const StructureByte& byte : structure) held.push_back(image().ReadByte(byte.offset));
    }
    // The record is read afresh at its origin, so the store uses the variant's field offsets and
    // coding; the typed value is turned from hundreds of hertz into hertz.
    StoreDatFrequency(image(), ReadDatRecord(image(), variant_, origin).Fields(),
                      DatFrequencyKind(RoleOf(field)), HertzOf(hundred_hertz));
    TellChangedStructure(structure, held);
  }

  const DatVariantDescription& variant_;
  // Set by ReadSystem; ForEachGroupRecord and RecheckSystemAfterWrite read it.
  DatSystemEntry entry_;
};

}  // namespace

// True without running the editor for a file of neither variant; otherwise the editor's own
// result.
bool DatSpotedit(WorkContext& context) {
  const DatVariantDescription* variant = RecognizeDatVariant(context.image);
  return variant == nullptr || DatEditor(context, *variant).Run();
}

}  // namespace rfretune
