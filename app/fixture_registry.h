// The registry of every family's fixtures: each family's files for what
// surrounds the program (the demo maker, the benchmark, the fuzz targets and
// the tests), families in the order of RFRETUNE_FAMILIES. What one family
// supplies is the contract in formats/core/fixture_contract.h. Built from
// the families' test-side registrations into a library of its own
// (rfretune_fixtures), which the program does not link.
#ifndef RFRETUNE_APP_FIXTURE_REGISTRY_H_
#define RFRETUNE_APP_FIXTURE_REGISTRY_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/core/fixture_contract.h"

namespace rfretune {

struct FixtureFamily {
  // The family's folder under formats/, and its seed corpus's under
  // fuzz/corpus/.
  std::string name;
  FamilyFixtures fixtures;
};

const std::vector<FixtureFamily>& FixtureFamilies();

// The family of that name; nullptr when no family has it.
const FixtureFamily* FixtureFamilyNamed(std::string_view name);

// Every family's demo files, in the order of the families.
std::vector<DemoFile> AllDemoFiles();

// Every family's benchmark files, in the order of the families.
std::vector<BenchFile> AllBenchFiles();

}  // namespace rfretune

#endif  // RFRETUNE_APP_FIXTURE_REGISTRY_H_
