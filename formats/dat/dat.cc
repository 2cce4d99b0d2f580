#include "formats/dat/dat.h"

#include <vector>

#include "formats/dat/dat_layout.h"
#include "formats/dat/dat_rules.h"
#include "formats/dat/dat_texts.h"

namespace rfretune {

// Moves the receive and transmit frequencies of every record of every
// present system by the variant's rules and marks KPG49D attributes of 51
// as 50; counts the frequencies moved.
std::optional<int> ConvertDatImage(ByteImage& image) {
  const DatVariantDescription* variant = RecognizeDatVariant(image);
  if (variant == nullptr) return std::nullopt;
  // The records are found before any is changed: in a garbled file whose
  // records lie over the group count table, a write would otherwise lead the
  // walk to records the file never had.
  std::vector<std::int64_t> origins;
  ForEachDatRecordOrigin(image, *variant, [&](int, int, std::int64_t origin) {
    if (DatRecordInside(image, *variant, origin)) origins.push_back(origin);
  });
  int moved_count = 0;
  for (const std::int64_t origin : origins) {
    for (DatRole role : kDatRoles) {
      // Read when its turn comes: a record may share bytes with one before.
      const std::int64_t start = DatFrequencyOffset(origin, role);
      // Bytes that keep their value are not rewritten.
      if (const auto moved = ConvertDatFrequency(*variant, role,
                                                 {image.ReadByte(start + kDatMhzLowFromStart),
                                                  image.ReadByte(start + kDatMhzHighFromStart)})) {
        image.WriteByte(start + kDatMhzLowFromStart, (*moved)[0]);
        image.WriteByte(start + kDatMhzHighFromStart, (*moved)[1]);
        ++moved_count;
      }
      // The attribute is marked wherever a frequency was looked at, moved or
      // not, and is not counted as a change.
      MarkDatAttribute(image, *variant, origin, role);
    }
  }
  return moved_count;
}

const RunForm* DatForm(const ByteImage& image) {
  const DatVariantDescription* variant = RecognizeDatVariant(image);
  return variant == nullptr ? nullptr : &DatTextsOf(*variant).form;
}

}  // namespace rfretune
