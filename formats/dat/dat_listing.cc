/*
 * Builds a system-by-system listing of a .DAT file of either recognised variant by filling a
 * SystemTableReading with two callbacks and passing it to ListSystemTable. read_system marks each
 * system's table entry, group count and trunk marker as structure bytes, then returns the system's
 * state. read_records walks the system's records and reports each record's group-number offset,
 * group number, whether it lies inside the file, and its fields. Both callbacks capture the image
 * and the recognised variant by reference, so they must not outlive this call.
 */
#include "formats/dat/dat_listing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/core/system_listing.h"
#include "formats/dat/dat_layout.h"

namespace rfretune {

std::optional<FileListing> ListDatFile(const ByteImage& bytes) {
  const DatVariantDescription* variant = RecognizeDatVariant(bytes);
  // An image of neither variant yields no listing rather than a partial one.
  if (variant == nullptr) return std::nullopt;
  using Role = StructureByte::Role;
  SystemTableReading reading;
  reading.system_count = kDatSystemCount;
  reading.first_group_number = kDatFirstGroupNumber;
  reading.last_group_number = kDatLastGroupNumber;
  reading.read_system = [&](int number, const Location& system,
                            std::vector<StructureByte>& structure) {
    const DatSystemEntry entry = ReadDatSystemEntry(bytes, number);
    for (std::int64_t k = 0; k < kDatSystemEntrySize; ++k) {
      // Every byte of the fixed-size entry is recorded, whether the system is present or not.
      structure.push_back({DatSystemEntryOffset(number) + k, system, Role::kSystemEntry});
    }
    // KPG35D's tables hold a byte for every system; KPG49D's bytes lie at
    // the base of a present system.
    if (!variant->group_count.from_base || entry.Present()) {
      structure.push_back(
          {DatGroupCountOffset(*variant, number, entry.Base()), system, Role::kGroupCount});
    }
    // The trunk marker follows the same rule as the group count: recorded for every system when
    // its offset is fixed, and only for a present entry when it is reached from the base.
    if (!variant->trunk_marker.from_base || entry.Present()) {
      structure.push_back(
          {DatTrunkMarkerOffset(*variant, number, entry.Base()), system, Role::kTrunkMarker});
    }
    return DatSystemStateOf(bytes, *variant, entry);
  };
  reading.read_records = [&](int number, const std::function<void(SystemRecordRead)>& visit) {
    ForEachDatSystemRecord(bytes, *variant, ReadDatSystemEntry(bytes, number),
                           [&](const DatRecord& record) {
                             visit({DatGroupNumberOffset(record.origin), record.group_number,
                                    record.inside, record.Fields()});
                           });
  };
  // Variants with attributes name both radios in the title.
  return ListSystemTable(std::string(variant->name) + " file of a " +
                             (variant->has_attributes ? "TK-481 or TK-981" : "TK-481"),
                         bytes, reading);
}

}  // namespace rfretune
