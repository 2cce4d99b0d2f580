// The families' two registrations against each other: the program's
// extension table on one side, and on the other the demo files, the
// benchmark files and the fuzz targets that everything around the program
// takes from the families' test-side registrations. A type the program
// serves that none of them covers goes untested without a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/extension_table.h"
#include "app/fixture_registry.h"

namespace rfretune {
namespace {

// The table's endings, in its order.
std::vector<std::string> TableEndings() {
  std::vector<std::string> endings;
  const std::string known = KnownEndings();
  for (std::size_t at = 0; at <= known.size();) {
    std::size_t end = known.find(", ", at);
    if (end == std::string::npos) end = known.size();
    endings.push_back(known.substr(at, end - at));
    at = end + 2;
  }
  return endings;
}

// Every registered ending reaches a row that runs a file: one that converts
// (its run's form, its batch and its lister), or a withdrawn type's notice.
TEST(FamilyRegistrationTest, EveryEndingOfTheTableRunsItsFiles) {
  for (const std::string& ending : TableEndings()) {
    const FileType* type = FileTypeFor(FormatNumber(ending));
    ASSERT_NE(type, nullptr) << ending;
    if (type->batch == nullptr) {
      EXPECT_FALSE(type->refusal.empty()) << ending;
      EXPECT_EQ(type->form, nullptr) << ending;
      EXPECT_EQ(type->lister, nullptr) << ending;
      continue;
    }
    EXPECT_NE(type->form, nullptr) << ending;
    EXPECT_NE(type->lister, nullptr) << ending;
  }
}

int NumberOf(const std::string& name) { return FormatNumber(ExtensionKey(name)); }

TEST(FamilyRegistrationTest, EveryConvertedTypeHasADemoFileAndABenchmarkFile) {
  std::set<int> converted;
  for (const std::string& ending : TableEndings()) {
    if (const FileType* type = FileTypeFor(FormatNumber(ending)); type && type->lister)
      converted.insert(FormatNumber(ending));
  }
  ASSERT_FALSE(converted.empty());
  std::set<int> demos;
  for (const DemoFile& demo : AllDemoFiles()) {
    EXPECT_EQ(converted.count(NumberOf(demo.name)), 1u)
        << demo.name << " is no file of a type the program converts";
    demos.insert(NumberOf(demo.name));
  }
  std::set<int> benched;
  for (const BenchFile& file : AllBenchFiles()) {
    EXPECT_EQ(converted.count(NumberOf(file.name)), 1u)
        << file.name << " is no file of a type the program converts";
    benched.insert(NumberOf(file.name));
  }
  EXPECT_EQ(demos, converted);
  EXPECT_EQ(benched, converted);
}

// Every ending the program knows is reached by some family's fuzz target,
// and no target saves its images under an ending the program does not know.
// A target picks from its input's options byte and the script's first
// character, so every value of both is tried.
TEST(FamilyRegistrationTest, FuzzTargetsReachEveryEndingOfTheTable) {
  std::set<std::string> reached;
  for (const FixtureFamily& family : FixtureFamilies()) {
    std::set<std::string> own;
    for (int options = 0; options < 256; ++options) {
      for (int first = -1; first < 256; ++first) {
        const std::string script = first < 0 ? "" : std::string(1, static_cast<char>(first));
        own.insert(family.fixtures.fuzz_case(static_cast<std::uint8_t>(options), script).ending);
      }
    }
    for (const std::string& ending : own) {
      EXPECT_NE(NumberOf(ending), kNotFoundFormatNumber) << family.name << ": " << ending;
      reached.insert(ExtensionKey(ending));
    }
  }
  const std::vector<std::string> endings = TableEndings();
  EXPECT_EQ(reached, std::set<std::string>(endings.begin(), endings.end()));
}

}  // namespace
}  // namespace rfretune
