#include "formats/kpg25d/kpg25d_listing.h"

#include <string>

#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {
namespace {

FileListing ListKpg25dFile(const ByteImage& bytes, std::string family) {
  FileListing listing{std::move(family), {}};
  for (int slot = 0; slot < kKpg25dSystemCount; ++slot) {
    const Kpg25dSystemEntry entry = ReadKpg25dSystemEntry(bytes, slot);
    const Location system = SystemLocation(slot + 1);
    // Bytes past the end read as 0, which would make a pointer or a group
    // count the file does not hold.
    if (!bytes.Contains(Kpg25dPointerLowOffset(slot), kKpg25dSystemPointerSize) ||
        (entry.Present() && !bytes.Contains(Kpg25dGroupCountOffset(slot)))) {
      listing.records.push_back({system, RecordState::kOutside, {}});
      continue;
    }
    if (!entry.Present()) {
      listing.records.push_back({system, RecordState::kEmptySystem, {}});
      continue;
    }
    if (!entry.HasRecords() || entry.group_count == 0) {
      listing.records.push_back({system, RecordState::kNoGroups, {}});
      continue;
    }
    const bool trunked = Kpg25dSystemIsTrunked(bytes, entry);
    if (trunked) listing.records.push_back({system, RecordState::kTrunked, {}});
    ForEachKpg25dSystemRecord(bytes, entry, [&](const Kpg25dRecord& record) {
      RecordState state = trunked ? RecordState::kTrunked : RecordState::kInUse;
      if (!record.inside) state = RecordState::kPartlyOutside;
      // A group number past the end would read as 0: the record is named by
      // its place in the system.
      Location location = system;
      if (bytes.Contains(record.offset + kKpg25dGroupNumberField)) {
        location.part = Location::Part::kGroup;
        location.part_number = record.group_number;
      } else {
        location.part = Location::Part::kRecord;
        location.part_number = record.index + 1;
      }
      listing.records.push_back({location, state, record.Fields()});
    });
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
