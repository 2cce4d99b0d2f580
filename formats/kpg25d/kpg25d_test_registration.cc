#include "formats/kpg25d/kpg25d_test_registration.h"

#include <cstdint>
#include <string>
#include <vector>

#include "formats/kpg25d/kpg25d_fixtures.h"
#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {
namespace {

// Code and flag bytes of every record wholly inside the file, as the walk
// finds them; the system table and counts lead the walk.
LayoutFields Kpg25dFields(const ByteImage& file) {
  LayoutFields fields;
  fields.navigation = Kpg25dNavigationOffsets();
  ForEachKpg25dRecord(file, [&](const Kpg25dRecord& record) {
    if (record.inside) fields.AddWritable(record.Fields());
  });
  return fields;
}

// TK-941 (.910, batch and Spotedit) and TK-940 (.810) files: the options
// byte's bit 1 picks the TK-940 ending.
FuzzCase Kpg25dFuzzCase(std::uint8_t options, const std::string& /*script*/) {
  return {(options & 2) != 0 ? ".810" : ".910", Kpg25dFields};
}

// 32 systems of 255 records each. Pointers reach only about 39 KB into the
// file, so the systems' records overlap, on one 19-byte grid.
std::vector<std::uint8_t> LargestKpg25d() {
  constexpr int kSystems = 32;
  constexpr int kRecords = 255;
  constexpr std::int64_t kFirst = 105;
  constexpr std::int64_t kSpacing = 63 * kKpg25dRecordSize;
  constexpr std::int64_t kLast = kFirst + (kSystems - 1) * kSpacing;
  static_assert(kLast + kKpg25dPointerBase <= 0xFFFF);
  Kpg25dImage image(static_cast<std::size_t>(kLast + kRecords * kKpg25dRecordSize));
  std::vector<Kpg25dRecordSpec> records;
  for (int k = 0; k < kRecords; ++k) {
    // 935.0125 to 939.9875 MHz for the TK-941, below 870 MHz for the TK-940.
    records.push_back({static_cast<std::uint8_t>(k % 250 + 1),
                       static_cast<std::uint16_t>((k % 2 == 0 ? 39489 : 33000) + k),
                       static_cast<std::uint8_t>(k % 8)});
  }
  for (int slot = 0; slot < kSystems; ++slot)
    image.AddSystem(slot, kFirst + slot * kSpacing, records);
  return image.Bytes();
}

std::vector<BenchFile> Kpg25dBenchFiles() {
  const std::vector<std::uint8_t> largest = LargestKpg25d();
  return {{"largest.910", largest, "radio.910"}, {"largest.810", largest, "radio.810"}};
}

}  // namespace

FamilyFixtures Kpg25dTestRegistration() {
  return {Kpg25dDemoFiles,
          Kpg25dBenchFiles,
          {"", "E\n1\n1\n920.1\n0\n0\n", "e\n2\n3\n902.0125\n928\n0\n0\n",
           "E\n40\n-1\n1.5\n1\n251\n0\n"},
          Kpg25dFuzzCase};
}

}  // namespace rfretune
