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
  const FieldCoding digits{FieldCoding::Kind::kPackedDecimal, 0, false,
                           variant->hertz_per_code_unit};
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
      ListedRecord listed{location, state, {}};
      const FieldKind frequency_kinds[] = {FieldKind::kReceive, FieldKind::kTransmit};
      const FieldKind attribute_kinds[] = {FieldKind::kReceiveAttribute,
                                           FieldKind::kTransmitAttribute};
      for (DatRole role : kDatRoles) {
        const DatField field = record.FrequencyField(role);
        listed.fields.push_back({frequency_kinds[static_cast<int>(role)], field.offset,
                                 static_cast<int>(field.width), digits});
      }
      for (DatRole role : kDatRoles) {
        const DatField field = record.AttributeField(role);
        if (field.width == 0) continue;
        listed.fields.push_back({attribute_kinds[static_cast<int>(role)],
                                 field.offset,
                                 static_cast<int>(field.width),
                                 {}});
      }
      listing.records.push_back(std::move(listed));
    });
    if (!any && !trunked) listing.records.push_back({system, RecordState::kNoGroups, {}});
  }
  return listing;
}

}  // namespace rfretune
