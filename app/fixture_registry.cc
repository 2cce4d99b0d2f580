/*
 * Collects each family's test fixtures once, in the order of kFamilyTestRegistrations, into one
 * shared list; the lookups below search that list by name or join all families' demo and bench
 * files.
 */
#include "app/fixture_registry.h"

#include <utility>

#include "app/family_fixture_list.h"  // made from RFRETUNE_FAMILIES

namespace rfretune {

const std::vector<FixtureFamily>& FixtureFamilies() {
  // Built on the first call only, so each family's fixtures() runs once and later calls return the
  // same list.
  static const std::vector<FixtureFamily> families = [] {
    std::vector<FixtureFamily> all;
    for (const FamilyTestRegistration& family : kFamilyTestRegistrations) {
      all.push_back({family.name, family.fixtures()});
    }
    return all;
  }();
  return families;
}

const FixtureFamily* FixtureFamilyNamed(std::string_view name) {
  // Linear search: the first family with that name wins, and nullptr comes back when none matches.
  for (const FixtureFamily& family : FixtureFamilies()) {
    if (family.name == name) return &family;
  }
  return nullptr;
}

std::vector<DemoFile> AllDemoFiles() {
  std::vector<DemoFile> files;
  for (const FixtureFamily& family : FixtureFamilies()) {
    // Moves each file out of what demo_files() yields, keeping the families' order.
    for (DemoFile& file : family.fixtures.demo_files()) files.push_back(std::move(file));
  }
  return files;
}

std::vector<BenchFile> AllBenchFiles() {
  std::vector<BenchFile> files;
  for (const FixtureFamily& family : FixtureFamilies()) {
    for (BenchFile& file : family.fixtures.bench_files()) files.push_back(std::move(file));
  }
  return files;
}

}  // namespace rfretune
