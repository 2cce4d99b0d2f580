// TK-941 (.910, batch and Spotedit) and TK-940 (.810) files.
#include <cstddef>
#include <cstdint>

#include "formats/kpg25d/kpg25d_layout.h"
#include "fuzz/fuzz_harness.h"

namespace rfretune::fuzz {
namespace {

// Code and flag bytes of every record wholly inside the file, as the walk
// finds them; the system table and counts lead the walk.
LayoutFields Kpg25dFields(DataFile& file) {
  LayoutFields fields;
  for (int slot = 0; slot < kKpg25dSystemCount; ++slot) {
    fields.navigation.insert(fields.navigation.end(),
                             {Kpg25dPointerLowOffset(slot), Kpg25dPointerHighOffset(slot),
                              Kpg25dGroupCountOffset(slot)});
  }
  ForEachKpg25dRecord(file, [&](const Kpg25dRecord& record) {
    if (!record.inside) return;
    for (const Kpg25dField& field : {record.CodeField(), record.FlagsField()}) {
      for (std::int64_t k = 0; k < field.width; ++k) fields.writable.push_back(field.offset + k);
    }
  });
  return fields;
}

}  // namespace
}  // namespace rfretune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rfretune::fuzz;
  FuzzInput input = DecodeFuzzInput(data, size);
  // The options byte's bit 1 picks the TK-940 ending.
  const bool tk940 = size > 0 && (data[0] & 2) != 0;
  RunAndCheck(tk940 ? ".810" : ".910", input, Kpg25dFields);
  return 0;
}
