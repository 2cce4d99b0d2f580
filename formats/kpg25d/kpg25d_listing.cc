#include "formats/kpg25d/kpg25d_listing.h"

#include <optional>
#include <string>
#include <vector>

#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {
namespace {

FileListing ListKpg25dFile(const ByteImage& bytes, std::string family) {
  FileListing listing{std::move(family), {}};
  listing.first_group_number = kKpg25dFirstGroupNumber;
  listing.last_group_number = kKpg25dLastGroupNumber;
  using Role = StructureByte::Role;
  for (int slot = 0; slot < kKpg25dSystemCount; ++slot) {
    const Kpg25dSystemEntry entry = ReadKpg25dSystemEntry(bytes, slot);
    const Location system = SystemLocation(slot + 1);
    // A system's trunk marker is a byte of its first record's code, a field
    // of its own.
    listing.structure.insert(listing.structure.end(),
                             {{Kpg25dPointerLowOffset(slot), system, Role::kSystemEntry},
                              {Kpg25dPointerHighOffset(slot), system, Role::kSystemEntry},
                              {Kpg25dGroupCountOffset(slot), system, Role::kGroupCount}});
    const SystemState system_state = Kpg25dSystemStateOf(bytes, entry);
    const RecordState state = system_state.listed;
    // The editor reaches a system's records only when it offers the system
    // (a trunked one it shows, then refuses).
    const bool reached = system_state.offered == SpoteditSystem::kEditable ||
                         system_state.offered == SpoteditSystem::kTrunked;
    if (state != RecordState::kInUse && state != RecordState::kTrunked) {
      listing.records.push_back({system, state, {}});
      continue;
    }
    const bool trunked = state == RecordState::kTrunked;
    if (trunked) listing.records.push_back({system, state, {}});
    std::vector<Kpg25dRecord> records;
    std::vector<GroupedRecord> grouped;
    ForEachKpg25dSystemRecord(bytes, entry, [&](const Kpg25dRecord& record) {
      records.push_back(record);
      // A group number past the end would read as 0.
      grouped.push_back({bytes.Contains(record.offset + kKpg25dGroupNumberField)
                             ? std::optional<int>(record.group_number)
                             : std::nullopt,
                         record.inside && reached});
    });
    const std::vector<Location> locations = SystemRecordLocations(
        slot + 1, grouped, kKpg25dFirstGroupNumber, kKpg25dLastGroupNumber);
    for (std::size_t k = 0; k < records.size(); ++k) {
      RecordState state = trunked ? RecordState::kTrunked : RecordState::kInUse;
      if (!records[k].inside) state = RecordState::kPartlyOutside;
      listing.records.push_back({locations[k], state, records[k].Fields()});
      listing.structure.push_back(
          {records[k].offset + kKpg25dGroupNumberField, locations[k], Role::kGroupNumber});
    }
  }
  return listing;
}

}  // namespace

std::optional<FileListing> ListTk941File(const ByteImage& bytes) {
  return ListKpg25dFile(bytes, "KPG25D file of a TK-941");
}

std::optional<FileListing> ListTk940File(const ByteImage& bytes) {
  return ListKpg25dFile(bytes, "KPG25D file of a TK-940");
}

}  // namespace rfretune
