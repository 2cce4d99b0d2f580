/*
 * Builds a file's listing system by system, from 1 to the reading's count, through two callbacks:
 * read_system says what a system is, read_records hands over its records one by one. A system
 * neither in use nor trunked gets one row with its state. Otherwise each record adds a row and a
 * structure entry for its group number byte. A trunked system's own row comes first, and a
 * non-trunked system without records is listed as having no groups.
 */
#include "formats/core/system_listing.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace rfretune {

FileListing ListSystemTable(std::string family, const ByteImage& bytes,
                            const SystemTableReading& reading) {
  FileListing listing{std::move(family), {}};
  listing.first_group_number = reading.first_group_number;
  listing.last_group_number = reading.last_group_number;
  for (int number = 1; number <= reading.system_count; ++number) {
    const Location system = SystemLocation(number);
    const SystemState system_state = reading.read_system(number, system, listing.structure);
    const RecordState state = system_state.listed;
    // The records of such a system are never read.
    if (state != RecordState::kInUse && state != RecordState::kTrunked) {
      listing.records.push_back({system, state, {}});
      continue;
    }
    // The editor reaches a system's records only when it offers the system
    // (a trunked one it shows, then refuses).
    const bool reached = system_state.offered == SpoteditSystem::kEditable ||
                         system_state.offered == SpoteditSystem::kTrunked;
    const bool trunked = state == RecordState::kTrunked;
    if (trunked) listing.records.push_back({system, state, {}});
    std::vector<SystemRecordRead> records;
    std::vector<GroupedRecord> grouped;
    reading.read_records(number, [&](SystemRecordRead record) {
      // A group number past the end would read as 0.
      grouped.push_back({bytes.Contains(record.group_number_offset)
                             ? std::optional<int>(record.group_number)
                             : std::nullopt,
                         record.inside && reached});
      records.push_back(std::move(record));
    });
    // Both vectors are filled in the same callback, so index k names the same record in each.
    const std::vector<Location> locations = SystemRecordLocations(
        number, grouped, reading.first_group_number, reading.last_group_number);
    for (std::size_t k = 0; k < records.size(); ++k) {
      RecordState record_state = trunked ? RecordState::kTrunked : RecordState::kInUse;
      // Being cut by the file's end outranks being trunked.
      if (!records[k].inside) record_state = RecordState::kPartlyOutside;
      listing.records.push_back({locations[k], record_state, std::move(records[k].fields)});
      listing.structure.push_back(
          {records[k].group_number_offset, locations[k], StructureByte::Role::kGroupNumber});
    }
    if (records.empty() && !trunked)
      listing.records.push_back({system, RecordState::kNoGroups, {}});
  }
  return listing;
}

}  // namespace rfretune
