#include "tests/app/data_file_cases.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/fixture_registry.h"
#include "fuzz/fuzz_harness.h"
#include "tests/app/corpus_entry.h"

namespace rfretune::testing {

namespace fs = std::filesystem;

namespace {

Bytes ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A withdrawn type, or a .DAT file whose signature is neither "49" nor "35".
bool Refused(const std::string& ending, const Bytes& image) {
  if (ending == ".B90" || ending == ".F90") return true;
  if (ending != ".DAT" && ending != ".dat") return false;
  if (image.size() < kSignatureOffset + 2) return true;
  const std::string signature(image.begin() + kSignatureOffset,
                              image.begin() + kSignatureOffset + 2);
  return signature != "49" && signature != "35";
}

}  // namespace

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<DataFileCase> DataFileCases() {
  std::vector<DataFileCase> cases;
  // The demo maker's files, not whatever else lies in its folder (a run of
  // the program there leaves a backup beside the file).
  for (const DemoFile& demo : AllDemoFiles()) {
    const std::string ending = fs::path(demo.name).extension().string();
    cases.push_back({"demo " + demo.name, ending, demo.bytes, Refused(ending, demo.bytes)});
  }
  for (const FixtureFamily& family : FixtureFamilies()) {
    for (const fs::path& path : FilesIn(fs::path(RFRETUNE_CORPUS_DIR) / family.name)) {
      const Bytes entry = ReadWhole(path);
      const fuzz::FuzzInput input = fuzz::DecodeFuzzInput(entry.data(), entry.size());
      const std::string ending = CorpusEnding(family, entry, input);
      cases.push_back({family.name + " " + path.filename().string() + " " + ending, ending,
                       input.image, Refused(ending, input.image)});
    }
  }
  // .DAT files of neither variant: a demo file with another signature, and
  // one too short to hold a signature at all.
  Bytes neither = ReadWhole(fs::path(RFRETUNE_DEMO_DIR) / "kpg49d.dat");
  if (neither.size() > kSignatureOffset) neither[kSignatureOffset] = '3';
  cases.push_back({"neither variant", ".DAT", neither, true});
  cases.push_back({"no signature", ".DAT", Bytes{0x00, 0x00, 0x00, '4'}, true});
  return cases;
}

void PrintTo(const DataFileCase& c, std::ostream* out) { *out << c.name; }

std::string TestName(const std::string& text) {
  std::string name;
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace rfretune::testing
