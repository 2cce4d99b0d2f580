// How a fuzz target reads an entry of the seed corpus, for the tests that
// run the entries through the program outside the fuzzer.
#ifndef RFRETUNE_TESTS_APP_CORPUS_ENTRY_H_
#define RFRETUNE_TESTS_APP_CORPUS_ENTRY_H_

#include <string>

#include "fuzz/fuzz_harness.h"

namespace rfretune::testing {

// The corpus folders, one per fuzz target.
inline const char* const kCorpusFamilies[] = {"kpg16d", "kpg25d", "dat", "kpg5d"};

// The ending the family's fuzz target gives the entry's image: the TK-941
// target takes the options byte's bit 1 for the TK-940 ending, the KPG5D
// target the script's first byte for one of its four endings.
std::string CorpusEnding(const std::string& family, const fuzz::Bytes& entry,
                         const fuzz::FuzzInput& input);

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_APP_CORPUS_ENTRY_H_
