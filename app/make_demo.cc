// Writes fresh synthetic demo data files of every family into one folder.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/fixture_registry.h"

int main(int argc, char** argv) {
  using namespace rfretune;
  // Exactly one argument, the folder; anything else prints the usage and exits with status 2.
  if (argc != 2) {
    std::cerr << "usage: rfretune_make_demo FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // Makes the folder and its parents; a folder already there is kept.
  std::filesystem::create_directories(folder);
  for (const DemoFile& demo : AllDemoFiles()) {
    // Truncation overwrites any file of the same name.
    std::ofstream out(folder / demo.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(demo.bytes.data()),
              static_cast<std::streamsize>(demo.bytes.size()));
    // A failed open or write stops the run at that file with status 1; files already written stay.
    if (!out) {
      std::cerr << "cannot write " << (folder / demo.name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
