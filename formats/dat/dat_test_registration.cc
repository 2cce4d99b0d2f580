#include "formats/dat/dat_test_registration.h"

#include <cstdint>
#include <string>
#include <vector>

#include "formats/dat/dat_fixtures.h"
#include "formats/dat/dat_layout.h"

namespace rfretune {
namespace {

// Frequency and attribute bytes of every record wholly inside the file, as
// the walk finds them; the signature, the system table, and each present
// system's count and trunk marker lead the walk.
LayoutFields DatFields(const ByteImage& file) {
  LayoutFields fields;
  fields.navigation = DatNavigationOffsets(file);
  const DatVariantDescription* variant = RecognizeDatVariant(file);
  if (variant == nullptr) return fields;
  ForEachDatRecord(file, *variant, [&](const DatRecord& record) {
    if (record.inside) fields.AddWritable(record.Fields());
  });
  return fields;
}

// .DAT files of either variant (batch and Spotedit), and of neither.
FuzzCase DatFuzzCase(std::uint8_t /*options*/, const std::string& /*script*/) {
  return {".DAT", DatFields};
}

// 32 systems of 255 records each; bases reach about 64 KB into the file.
std::vector<std::uint8_t> LargestDat(const DatVariantDescription& variant) {
  constexpr int kSystems = 32;
  constexpr int kRecords = 255;
  constexpr std::int64_t kFirst = 178;
  constexpr std::int64_t kSpacing = 64 * 32;
  constexpr std::int64_t kLast = kFirst + (kSystems - 1) * kSpacing;
  DatImage image(variant, kLast + kRecords * 32 + 42);
  std::vector<DatRecordSpec> records;
  for (int k = 0; k < kRecords; ++k) {
    DatRecordSpec record;
    record.group = k % 240 + 1;
    record.receive = DatCode(variant, k % 2 == 0 ? "935.1250" : "937.5000");
    record.transmit = DatCode(variant, k % 2 == 0 ? "896.1250" : "899.5000");
    record.receive_attribute = 51;
    records.push_back(record);
  }
  for (int system = 1; system <= kSystems; ++system) {
    image.AddSystem(system, kFirst + (system - 1) * kSpacing, records);
  }
  return image.Bytes();
}

std::vector<BenchFile> DatBenchFiles() {
  return {{"largest-kpg49d.dat", LargestDat(kKpg49dDescription), "kpg49d.dat"},
          {"largest-kpg35d.dat", LargestDat(kKpg35dDescription), "kpg35d.dat"}};
}

}  // namespace

FamilyFixtures DatTestRegistration() {
  return {DatDemoFiles,
          DatBenchFiles,
          {"", "E\n1\n1\nR\n927.125\nT\n902\nQ\n0\n", "e\n2\n3\nT\n920.1\nq\n0\n",
           "E\n40\n1.5\n1\n241\n0\n"},
          DatFuzzCase};
}

}  // namespace rfretune
