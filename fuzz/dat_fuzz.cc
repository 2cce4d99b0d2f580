// .DAT files of either variant (batch and Spotedit), and of neither.
#include <cstddef>
#include <cstdint>

#include "formats/dat/dat_layout.h"
#include "fuzz/fuzz_harness.h"

namespace rfretune::fuzz {
namespace {

// Frequency and attribute bytes of every record wholly inside the file, as
// the walk finds them; the signature, the system table, and each present
// system's count and trunk marker lead the walk.
LayoutFields DatFields(DataFile& file) {
  LayoutFields fields;
  for (std::int64_t at = 0; at < kDatSystemTableOffset + kDatSystemCount * kDatSystemEntrySize;
       ++at) {
    fields.navigation.push_back(at);
  }
  const DatVariantDescription* variant = RecognizeDatVariant(file);
  if (variant == nullptr) return fields;
  for (int number = 1; number <= kDatSystemCount; ++number) {
    const DatSystemEntry entry = ReadDatSystemEntry(file, number);
    if (!entry.Present()) continue;
    fields.navigation.push_back(DatGroupCountOffset(*variant, number, entry.Base()));
    fields.navigation.push_back(DatTrunkMarkerOffset(*variant, number, entry.Base()));
  }
  ForEachDatRecord(file, *variant, [&](const DatRecord& record) {
    if (!record.inside) return;
    for (DatRole role : kDatRoles) {
      for (const DatField& field : {record.FrequencyField(role), record.AttributeField(role)}) {
        for (std::int64_t k = 0; k < field.width; ++k) fields.writable.push_back(field.offset + k);
      }
    }
  });
  return fields;
}

}  // namespace
}  // namespace rfretune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rfretune::fuzz;
  RunAndCheck(".DAT", DecodeFuzzInput(data, size), DatFields);
  return 0;
}
