// Shorthand shared by the .DAT run and editor tests.
#ifndef RFRETUNE_TESTS_FORMATS_DAT_DAT_TEST_SUPPORT_H_
#define RFRETUNE_TESTS_FORMATS_DAT_DAT_TEST_SUPPORT_H_

#include <cstdint>
#include <string_view>
#include <vector>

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

// Two KPG49D systems of 255 records each, 2,048 bytes (64 records) apart,
// as the largest files have them: system 1's records from the 65th on are
// system 2's, and system 1's 64th record lies over system 2's group count
// and trunk marker (its receive frequency's first two bytes). Record k has
// group k % 240 + 1, receive 935.1250 or 937.5000 and attribute 51; the
// 64th of system 1 is given group 200, which no later record of the system
// has, so that the editor reaches it.
inline constexpr std::int64_t kOverlappingFirstBase = 178;
inline constexpr std::int64_t kOverlappingSecondBase = kOverlappingFirstBase + 64 * 32;
inline constexpr int kOverlappingRecords = 255;
inline DatImage OverlappingKpg49dSystems() {
  const DatVariantDescription& v = kKpg49dDescription;
  DatImage image(v, kOverlappingSecondBase + kOverlappingRecords * 32 + 42);
  std::vector<DatRecordSpec> records;
  for (int k = 0; k < kOverlappingRecords; ++k) {
    records.push_back(Record(v, static_cast<std::uint8_t>(k % 240 + 1),
                             k % 2 == 0 ? "935.1250" : "937.5000",
                             k % 2 == 0 ? "896.1250" : "899.5000", 51, 50));
  }
  image.AddSystem(1, kOverlappingFirstBase, records);
  image.AddSystem(2, kOverlappingSecondBase, records);
  image.SetByte(DatGroupNumberOffset(DatRecordOrigin(kOverlappingFirstBase, 63)), 200);
  return image;
}

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_FORMATS_DAT_DAT_TEST_SUPPORT_H_
