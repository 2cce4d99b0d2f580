// The contract of a family's test side: what a family gives everything
// around the program that needs files of its kind (the demo maker, the
// benchmark, the fuzz targets with their seed corpus, and the tests). The
// registry that gathers every family's is app/fixture_registry.h.
//
// Each family registers it in its fixtures library, which the program does
// not link: formats/<family>/<family>_test_registration.h declares
//
//   FamilyFixtures <Family>TestRegistration();
//
// <family> being the family's folder as RFRETUNE_FAMILIES names it, and
// <Family> the same with its first letter upper-cased (kpg25d:
// Kpg25dTestRegistration). The build writes these names into the registry
// from that list, and checks each with IsFamilyTestRegistration.
#ifndef RFRETUNE_FORMATS_CORE_FIXTURE_CONTRACT_H_
#define RFRETUNE_FORMATS_CORE_FIXTURE_CONTRACT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "formats/core/demo_file.h"
#include "formats/core/field.h"
#include "io/byte_image.h"

namespace rfretune {

// What a family's layout walk finds in an image: the offsets a run may write
// (code, flag and attribute bytes of records wholly inside the file, listed
// once per field, so an offset shared by two fields shows twice) and the
// bytes the walk reads to find its records (pointers, counts, markers).
struct LayoutFields {
  std::vector<std::int64_t> writable;
  std::vector<std::int64_t> navigation;

  // Every byte of the record's fields, as its description gives them.
  void AddWritable(const std::vector<ListedField>& fields) {
    for (const ListedField& field : fields) {
      for (int k = 0; k < field.width; ++k) writable.push_back(field.offset + k);
    }
  }
};
using LayoutWalk = std::function<LayoutFields(const ByteImage& image)>;

// How a fuzz target runs one input: the ending its image is saved under,
// and the walk whose fields the run may change.
struct FuzzCase {
  std::string ending;
  LayoutWalk walk;
};

// One of the largest files that a layout allows, for timing the batch.
struct BenchFile {
  std::string name;  // "largest.910"
  std::vector<std::uint8_t> bytes;
  // The demo file of the same type, whose system calls are counted beside
  // it; empty for none.
  std::string small_demo;
};

struct FamilyFixtures {
  // The family's synthetic files for build/demo/.
  std::vector<DemoFile> (*demo_files)() = nullptr;
  // The largest files of each of its types, for bench/run.
  std::vector<BenchFile> (*bench_files)() = nullptr;
  // The answer scripts that the seed corpus pairs with every demo file,
  // whole and cut short; an empty script takes the batch.
  std::vector<std::string> seed_scripts;
  // The fuzz target's choice for one input, from the input's options byte
  // (its first byte, 0 for an empty input) and its answer script.
  FuzzCase (*fuzz_case)(std::uint8_t options, const std::string& script) = nullptr;
};

// True for the type of <Family>TestRegistration as the contract has it.
template <typename Function>
constexpr bool IsFamilyTestRegistration = std::is_same_v<Function, FamilyFixtures()>;

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_FIXTURE_CONTRACT_H_
