// Shorthand shared by the .DAT handler and editor tests.
#ifndef RFRETUNE_TESTS_FORMATS_DAT_DAT_TEST_SUPPORT_H_
#define RFRETUNE_TESTS_FORMATS_DAT_DAT_TEST_SUPPORT_H_

#include <cstdint>
#include <string_view>

#include "formats/dat/dat_fixtures.h"

namespace rfretune::testing {

// A record of the builder from frequency texts, attributes 50 unless given.
inline DatRecordSpec Record(const DatVariantDescription& variant, std::uint8_t group,
                            std::string_view receive, std::string_view transmit,
                            std::uint8_t receive_attribute = kDatAttributeAfter,
                            std::uint8_t transmit_attribute = kDatAttributeAfter) {
  return {group, DatCode(variant, receive), DatCode(variant, transmit), receive_attribute,
          transmit_attribute};
}

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_FORMATS_DAT_DAT_TEST_SUPPORT_H_
