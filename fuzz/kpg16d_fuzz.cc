// TK-431 (.900) files: random images through the program's run flow.
#include <cstddef>
#include <cstdint>

#include "formats/kpg16d/kpg16d_layout.h"
#include "fuzz/fuzz_harness.h"

namespace rfretune::fuzz {
namespace {

// Code and flag bytes of every slot the walk offers a batch; every block's
// marker leads the walk.
LayoutFields Kpg16dFields(DataFile& file) {
  LayoutFields fields;
  ForEachKpg16dSlot(file, [&fields](const Kpg16dSlot& slot) {
    fields.navigation.push_back(slot.marker_offset);
    if (!slot.Writable()) return;
    for (std::int64_t k = 0; k < Kpg16dBlock::kFrequencyCodeWidth; ++k) {
      fields.writable.push_back(slot.code_offset + k);
    }
    for (std::int64_t k = 0; k < Kpg16dBlock::kSlotFlagsWidth; ++k) {
      fields.writable.push_back(slot.flags_offset + k);
    }
  });
  return fields;
}

}  // namespace
}  // namespace rfretune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rfretune::fuzz;
  RunAndCheck(".900", DecodeFuzzInput(data, size), Kpg16dFields);
  return 0;
}
