// Writes the seed corpus of the fuzz targets: each family's synthetic demo
// files, whole and cut short, each with the family's answer scripts.
//   fuzz_make_seeds FOLDER   (writes FOLDER/FAMILY/seed-N)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/family_fixtures.h"
#include "fuzz/fuzz_harness.h"

namespace rfretune::fuzz {
namespace {

void WriteSeeds(const std::filesystem::path& folder, const FixtureFamily& family) {
  const std::filesystem::path target = folder / family.name;
  std::filesystem::create_directories(target);
  int count = 0;
  for (const DemoFile& demo : family.fixtures.demo_files()) {
    for (std::size_t cut : {demo.bytes.size(), demo.bytes.size() / 2, std::size_t{120}}) {
      if (cut > demo.bytes.size()) continue;
      for (const std::string& script : family.fixtures.seed_scripts) {
        for (bool interactive : {false, true}) {
          FuzzInput input{interactive, script, Bytes(demo.bytes.begin(), demo.bytes.begin() + cut)};
          const Bytes data = EncodeFuzzInput(input);
          std::ofstream out(target / ("seed-" + std::to_string(count++)), std::ios::binary);
          out.write(reinterpret_cast<const char*>(data.data()),
                    static_cast<std::streamsize>(data.size()));
        }
      }
    }
  }
}

}  // namespace
}  // namespace rfretune::fuzz

int main(int argc, char** argv) {
  using namespace rfretune;
  using namespace rfretune::fuzz;
  if (argc != 2) {
    std::cerr << "usage: fuzz_make_seeds FOLDER\n";
    return 2;
  }
  for (const FixtureFamily& family : FixtureFamilies()) WriteSeeds(argv[1], family);
  return 0;
}
