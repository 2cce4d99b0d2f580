// How a fuzz target reads an entry of the seed corpus, for the tests that
// run the entries through the program outside the fuzzer.
#ifndef RFRETUNE_TESTS_APP_CORPUS_ENTRY_H_
#define RFRETUNE_TESTS_APP_CORPUS_ENTRY_H_

#include <string>

#include "app/fixture_registry.h"
#include "fuzz/fuzz_harness.h"

namespace rfretune::testing {

// The ending the family's fuzz target gives the entry's image, from the
// entry's options byte and its answer script, as the family registers it.
std::string CorpusEnding(const FixtureFamily& family, const fuzz::Bytes& entry,
                         const fuzz::FuzzInput& input);

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_APP_CORPUS_ENTRY_H_
