// The kpg25d family's files for the demo maker, the benchmark, the fuzz target
// and its seed corpus, and the tests (see RFRETUNE_FAMILIES). Part of the
// fixtures library, not of the program.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_TEST_REGISTRATION_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_TEST_REGISTRATION_H_

#include "formats/core/fixture_contract.h"

namespace rfretune {

FamilyFixtures Kpg25dTestRegistration();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_TEST_REGISTRATION_H_
