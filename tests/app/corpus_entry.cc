/*
 * Finds a corpus entry's file ending by passing the entry's options byte and answer script to its
 * family's fuzz case chooser.
 */
#include "tests/app/corpus_entry.h"

namespace rfretune::testing {

std::string CorpusEnding(const FixtureFamily& family, const fuzz::Bytes& entry,
                         const fuzz::FuzzInput& input) {
  // An empty entry has no options byte, so the options value 0 is used.
  return family.fixtures.fuzz_case(entry.empty() ? 0 : entry[0], input.script).ending;
}

}  // namespace rfretune::testing
