#include "formats/dat/dat_listing.h"

#include <optional>
#include <string>
#include <vector>

#include "formats/dat/dat_layout.h"

namespace rfretune {

std::optional<FileListing> ListDatFile(const ByteImage& bytes) {
  const DatVariantDescription* variant = RecognizeDatVariant(bytes);
  if (variant == nullptr) return std::nullopt;
  FileListing listing{std::string(variant->name) + " file of a " +
                          (variant->has_attributes ? "TK-481 or TK-981" : "TK-481"),
                      {}};
  listing.first_group_number = kDatFirstGroupNumber;
  listing.last_group_number = kDatLastGroupNumber;
  using Role = StructureByte::Role;
  for (int number = 1; number <= kDatSystemCount; ++number) {
    const DatSystemEntry entry = ReadDatSystemEntry(bytes, number);
    const Location system = SystemLocation(number);
    for (std::int64_t k = 0; k < kDatSystemEntrySize; ++k) {
      listing.structure.push_back({DatSystemEntryOffset(number) + k, system, Role::kSystemEntry});
    }
    // KPG35D's tables hold a byte for every system; KPG49D's bytes lie at
    // the base of a present system.
    if (!variant->group_count.from_base || entry.Present()) {
      listing.structure.push_back(
          {DatGroupCountOffset(*variant, number, entry.Base()), system, Role::kGroupCount});
    }
    if (!variant->trunk_marker.from_base || entry.Present()) {
      listing.structure.push_back(
          {DatTrunkMarkerOffset(*variant, number, entry.Base()), system, Role::kTrunkMarker});
    }
    const SystemState system_state = DatSystemStateOf(bytes, *variant, entry);
    const RecordState state = system_state.listed;
    // The editor reaches a system's records only when it offers the system
    // (a trunked one it shows, then refuses).
    const bool reached = system_state.offered == SpoteditSystem::kEditable ||
                         system_state.offered == SpoteditSystem::kTrunked;
    if (state == RecordState::kOutside || state == RecordState::kEmptySystem) {
      listing.records.push_back({system, state, {}});
      continue;
    }
    const bool trunked = state == RecordState::kTrunked;
    if (trunked) listing.records.push_back({system, state, {}});
    std::vector<DatRecord> records;
    std::vector<GroupedRecord> grouped;
    ForEachDatSystemRecord(bytes, *variant, entry, [&](const DatRecord& record) {
      records.push_back(record);
      // A group number past the end would read as 0.
      grouped.push_back({bytes.Contains(DatGroupNumberOffset(record.origin))
                             ? std::optional<int>(record.group_number)
                             : std::nullopt,
                         record.inside && reached});
    });
    const std::vector<Location> locations =
        SystemRecordLocations(number, grouped, kDatFirstGroupNumber, kDatLastGroupNumber);
    for (std::size_t k = 0; k < records.size(); ++k) {
      RecordState state = trunked ? RecordState::kTrunked : RecordState::kInUse;
      if (!records[k].inside) state = RecordState::kPartlyOutside;
      listing.records.push_back({locations[k], state, records[k].Fields()});
      listing.structure.push_back(
          {DatGroupNumberOffset(records[k].origin), locations[k], Role::kGroupNumber});
    }
    if (records.empty() && !trunked) listing.records.push_back({system, RecordState::kNoGroups, {}});
  }
  return listing;
}

}  // namespace rfretune
