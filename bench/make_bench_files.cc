// Writes the largest file of each type that its family's layout allows,
// every frequency in a source range, for timing the batch conversions, and
// prints one line per file, in the order of the families: its name, and the
// demo file of the same type when the benchmark counts its system calls too.
//   rfretune_make_bench FOLDER
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/fixture_registry.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: rfretune_make_bench FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const rfretune::BenchFile& file : rfretune::AllBenchFiles()) {
    std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
      std::cerr << "cannot write " << (folder / file.name).string() << "\n";
      return 1;
    }
    std::cout << file.name << (file.small_demo.empty() ? "" : " " + file.small_demo) << "\n";
  }
  return 0;
}
