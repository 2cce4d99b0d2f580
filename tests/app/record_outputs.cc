// Records anew what the program puts out for every demo file and every
// entry of the fuzz seed corpus, one file per input, for
// OutputComparisonTest to hold the program to (tools/record-outputs runs it):
//   rfretune_record_outputs CORPUS_FOLDER OUTPUTS_FOLDER
// A record whose input is gone is removed, so that the folder holds the
// records of the present inputs and nothing else.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/app/output_record.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace rfretune::testing;
  if (argc != 3) {
    std::cerr << "usage: rfretune_record_outputs CORPUS_FOLDER OUTPUTS_FOLDER\n";
    return 2;
  }
  const std::string corpus = fs::absolute(argv[1]).string();
  const std::string outputs = fs::absolute(argv[2]).string();
  const std::vector<RecordedInput> inputs = RecordedInputs(corpus);
  std::set<fs::path> written;
  int changed = 0;
  for (const RecordedInput& input : inputs) {
    const fs::path path = RecordPath(outputs, input);
    const std::string record = RecordOutputs(input);
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    written.insert(path);
    if (in.is_open() && before == record) continue;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << record;
    if (!out) {
      std::cerr << "cannot write " << path.string() << "\n";
      return 1;
    }
    std::cout << (in.is_open() ? "changed " : "new     ") << input.id << "\n";
    ++changed;
  }
  std::vector<fs::path> stale;
  for (const char* part : {"demo", "corpus"}) {
    const fs::path folder = fs::path(outputs) / part;
    if (!fs::exists(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && written.count(entry.path()) == 0) stale.push_back(entry);
    }
  }
  for (const fs::path& path : stale) {
    std::cout << "removed " << fs::relative(path, outputs).string() << "\n";
    fs::remove(path);
  }
  const std::size_t removed = stale.size();
  std::cout << inputs.size() << " inputs recorded in " << outputs << ": " << changed
            << " records written, " << removed << " removed, the others as they were\n";
  return 0;
}
