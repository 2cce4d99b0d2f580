#include "formats/dat/dat_listing.h"

#include <string>

#include "formats/dat/dat_layout.h"

namespace rfretune {

std::optional<FileListing> ListDatFile(const ByteImage& bytes) {
  const DatVariantDescription* variant = RecognizeDatVariant(bytes);
  if (variant == nullptr) return std::nullopt;
  FileListing listing{std::string(variant->name) + " file of a " +
                          (variant->has_attributes ? "TK-481 or TK-981" : "TK-481"),
                      {}};
  for (int number = 1; number <= kDatSystemCount; ++number) {
    const DatSystemEntry entry = ReadDatSystemEntry(bytes, number);
    const Location system = SystemLocation(number);
    if (!entry.inside) {
      listing.records.push_back({system, RecordState::kOutside, {}});
      continue;
    }
    if (!entry.Present()) {
      listing.records.push_back({system, RecordState::kEmptySystem, {}});
      continue;
    }
    // The walk takes a group count past the end as no records; the file
    // does not say how many the system has.
    if (!bytes.Contains(DatGroupCountOffset(*variant, number, entry.Base()))) {
      listing.records.push_back({system, RecordState::kOutside, {}});
      continue;
    }
    const std::optional<std::uint8_t> marker = ReadDatTrunkMarker(bytes, *variant, entry);
    const bool trunked = marker && *marker != kDatConventionalMarker;
    bool any = false;
    if (trunked) listing.records.push_back({system, RecordState::kTrunked, {}});
    ForEachDatSystemRecord(bytes, *variant, entry, [&](const DatRecord& record) {
      any = true;
      RecordState state = trunked ? RecordState::kTrunked : RecordState::kInUse;
      if (!record.inside) state = RecordState::kPartlyOutside;
      // A group number past the end would read as 0: the record is named by
      // its place in the system.
      Location location = system;
      if (bytes.Contains(DatGroupNumberOffset(record.origin))) {
        location.part = Location::Part::kGroup;
        location.part_number = record.group_number;
      } else {
        location.part = Location::Part::kRecord;
        location.part_number = record.index + 1;
      }
      listing.records.push_back({location, state, record.Fields()});
    });
    if (!any && !trunked) listing.records.push_back({system, RecordState::kNoGroups, {}});
  }
  return listing;
}

}  // namespace rfretune
