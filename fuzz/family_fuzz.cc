// The fuzz target of one family, named when it is built
// (RFRETUNE_FUZZ_FAMILY): the family's registration picks the ending each
// input's image is saved under and the layout walk that checks the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/fixture_registry.h"
#include "fuzz/fuzz_harness.h"

namespace rfretune::fuzz {
namespace {

const FamilyFixtures& TheFamily() {
  static const FixtureFamily* const family = FixtureFamilyNamed(RFRETUNE_FUZZ_FAMILY);
  if (family == nullptr) {
    std::fprintf(stderr, "no family %s is registered\n", RFRETUNE_FUZZ_FAMILY);
    std::abort();
  }
  return family->fixtures;
}

}  // namespace
}  // namespace rfretune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rfretune::fuzz;
  const FuzzInput input = DecodeFuzzInput(data, size);
  const rfretune::FuzzCase pick = TheFamily().fuzz_case(size > 0 ? data[0] : 0, input.script);
  RunAndCheck(pick.ending, input, pick.walk);
  return 0;
}
