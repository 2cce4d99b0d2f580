/*
 * Builds a TK-431 listing from the single slot walk. A block not in use becomes one record for the
 * whole block, and each slot of an in-use block becomes its own record carrying its fields.
 */
#include "formats/kpg16d/kpg16d_listing.h"

#include <string>

#include "formats/kpg16d/kpg16d_layout.h"
#include "formats/kpg16d/kpg16d_rules.h"

namespace rfretune {

std::optional<FileListing> ListTk431File(const ByteImage& bytes) {
  FileListing listing{"KPG16D file of a TK-431", {}};
  ForEachKpg16dSlot(bytes, [&](const Kpg16dSlot& slot) {
    const Location block = BlockLocation(slot.block + 1);
    if (!slot.in_use) {
      // A block not in use is named once, not slot by slot.
      if (slot.slot == Kpg16dBlock::kFirstSlot) {
        // A marker past the end of the file is listed as outside rather than free; the walk
        // already counts such a block as not in use.
        listing.records.push_back(
            {block,
             bytes.Contains(slot.marker_offset) ? RecordState::kFreeBlock : RecordState::kOutside,
             {}});
      }
      return;
    }
    listing.records.push_back({{block.unit, block.number, Location::Part::kSlot, slot.slot},
                               slot.inside ? RecordState::kInUse : RecordState::kPartlyOutside,
                               slot.Fields()});
  });
  return listing;
}

}  // namespace rfretune
