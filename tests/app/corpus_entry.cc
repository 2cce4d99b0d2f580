#include "tests/app/corpus_entry.h"

namespace rfretune::testing {

std::string CorpusEnding(const std::string& family, const fuzz::Bytes& entry,
                         const fuzz::FuzzInput& input) {
  if (family == "kpg16d") return ".900";
  if (family == "kpg25d") return !entry.empty() && (entry[0] & 2) != 0 ? ".810" : ".910";
  if (family == "dat") return ".DAT";
  static const char* const kKpg5dEndings[] = {".B80", ".F80", ".B90", ".F90"};
  return kKpg5dEndings[input.script.empty() ? 0 : static_cast<unsigned char>(input.script[0]) % 4];
}

}  // namespace rfretune::testing
