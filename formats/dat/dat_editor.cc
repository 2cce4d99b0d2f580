#include "formats/dat/dat_editor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/core/change_report.h"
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

DatRole RoleOf(int field) { return field == 0 ? DatRole::kReceive : DatRole::kTransmit; }

class DatEditor : public SpoteditFrame {
 public:
  DatEditor(Console& console, DataFile& file, const DatVariantDescription& variant,
            float& change_count)
      : SpoteditFrame(console, file, change_count, DatTextsOf(variant).screens), variant_(variant) {}

 private:
  SpoteditSystem ReadSystem(int number) override {
    entry_ = ReadDatSystemEntry(file(), number);
    return DatSystemStateOf(file(), variant_, entry_).offered;
  }

  // The entry is kept from the choice of the system; the trunk marker is
  // read afresh.
  SpoteditSystem RecheckSystemAfterWrite() override {
    return DatSystemStateOf(file(), variant_, entry_).offered;
  }

  bool GroupNumberInRange(float group) const override {
    return group >= kDatFirstGroupNumber && group <= kDatLastGroupNumber;
  }

  void ForEachGroupRecord(const CandidateVisit& visit) override {
    ForEachDatSystemRecord(file(), variant_, entry_, [&](const DatRecord& record) {
      if (record.inside) visit({record.origin, record.group_number});
    });
  }

  void DrawFrequencyLines(std::int64_t origin) override {
    const std::vector<ListedField> fields = ReadDatRecord(file(), variant_, origin).Fields();
    console().PrintToNextZone(std::string(kReceiveLabel) + FrequencyText(fields, DatRole::kReceive));
    console().PrintLine(std::string(kTransmitLabel) + FrequencyText(fields, DatRole::kTransmit));
  }

  std::string FrequencyText(const std::vector<ListedField>& fields, DatRole role) {
    const ListedField field = *FindField(fields, DatFrequencyKind(role));
    return SpoteditFrequencyText(field, FieldBytes(file(), field));
  }

  SpoteditChoice ChooseField() override {
    const std::string choice = console().AskText(kChoiceQuestion);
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
    if (Noticed()) {
      if (const std::optional<FileListing> listing = ListDatFile(ByteImage(file().Bytes()))) {
        structure = listing->structure;
      }
      for (const StructureByte& byte : structure) held.push_back(file().ReadByte(byte.offset));
    }
    StoreDatFrequency(file(), ReadDatRecord(file(), variant_, origin).Fields(),
                      DatFrequencyKind(RoleOf(field)), HertzOf(hundred_hertz));
    TellChangedStructure(structure, held);
  }

  const DatVariantDescription& variant_;
  DatSystemEntry entry_;
};

}  // namespace

std::optional<FileError> DatSpotedit(Console& console, DataFile& file,
                                     const DatVariantDescription& variant, float& change_count,
                                     SpoteditNotice notice) {
  DatEditor editor(console, file, variant, change_count);
  editor.SetNotice(std::move(notice));
  if (auto error = editor.Run()) return error;
  PrintChangeReport(console, change_count);
  return std::nullopt;
}

}  // namespace rfretune
