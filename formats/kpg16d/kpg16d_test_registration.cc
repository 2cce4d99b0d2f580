#include "formats/kpg16d/kpg16d_test_registration.h"

#include <cstdint>
#include <string>
#include <vector>

#include "formats/kpg16d/kpg16d_fixtures.h"
#include "formats/kpg16d/kpg16d_layout.h"

namespace rfretune {
namespace {

// Code and flag bytes of every slot the walk offers a batch; every block's
// marker leads the walk.
LayoutFields Kpg16dFields(const ByteImage& file) {
  LayoutFields fields;
  ForEachKpg16dSlot(file, [&fields](const Kpg16dSlot& slot) {
    fields.navigation.push_back(slot.marker_offset);
    if (slot.Writable()) fields.AddWritable(slot.Fields());
  });
  return fields;
}

// TK-431 (.900) files: random images through the program's run flow.
FuzzCase Kpg16dFuzzCase(std::uint8_t /*options*/, const std::string& /*script*/) {
  return {".900", Kpg16dFields};
}

std::vector<BenchFile> Kpg16dBenchFiles() {
  return {{"largest.900", Kpg16dImage(6900, 0x12, 0x2020).Bytes(), ""}};
}

}  // namespace

FamilyFixtures Kpg16dTestRegistration() {
  return {Kpg16dDemoFiles, Kpg16dBenchFiles, {""}, Kpg16dFuzzCase};
}

}  // namespace rfretune
