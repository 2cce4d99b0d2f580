// Every data file the tests that cover all families run through: the demo
// maker's files, every entry of each family's fuzz seed corpus as its fuzz
// target runs it, and two .DAT files of neither variant.
#ifndef RFRETUNE_TESTS_APP_DATA_FILE_CASES_H_
#define RFRETUNE_TESTS_APP_DATA_FILE_CASES_H_

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace rfretune::testing {

struct DataFileCase {
  std::string name;    // for the test's name
  std::string ending;  // ".910", ".dat", ...
  Bytes image;
  // A type no longer converted, or a .DAT file of neither variant.
  bool refused = false;
};

// Needs RFRETUNE_DEMO_DIR and RFRETUNE_CORPUS_DIR defined for its target.
std::vector<DataFileCase> DataFileCases();

void PrintTo(const DataFileCase& c, std::ostream* out);

// The regular files in the folder, sorted; none when it cannot be read.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder);

// The text with every character but letters and digits made '_', for a
// test's name.
std::string TestName(const std::string& text);

// .DAT files say which variant they are in their bytes 3 and 4.
constexpr std::size_t kSignatureOffset = 3;

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_APP_DATA_FILE_CASES_H_
