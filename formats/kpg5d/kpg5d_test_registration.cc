#include "formats/kpg5d/kpg5d_test_registration.h"

#include <cstdint>
#include <string>
#include <vector>

#include "formats/kpg5d/kpg5d_fixtures.h"
#include "formats/kpg5d/kpg5d_layout.h"

namespace rfretune {
namespace {

// Both bytes of every code wholly inside the file; nothing in the file leads
// the walk.
LayoutFields CodeFields(const ByteImage& file, Kpg5dModel model) {
  LayoutFields fields;
  ForEachKpg5dCode(file, Kpg5dLayoutOf(model), [&fields](const Kpg5dCode& code) {
    if (code.inside) fields.AddWritable(code.Fields());
  });
  return fields;
}

// TK-930 and TK-930HD (.B80, .F80) files, and the withdrawn TK-931 endings,
// which must leave any image alone. The script's first byte picks the
// ending, so one target covers all four.
FuzzCase Kpg5dFuzzCase(std::uint8_t /*options*/, const std::string& script) {
  switch (script.empty() ? 0 : static_cast<unsigned char>(script[0]) % 4) {
    case 0:
      return {".B80", [](const ByteImage& file) { return CodeFields(file, Kpg5dModel::kTk930); }};
    case 1:
      return {".F80", [](const ByteImage& file) { return CodeFields(file, Kpg5dModel::kTk930Hd); }};
    case 2:
      return {".B90", [](const ByteImage&) { return LayoutFields{}; }};
    default:
      return {".F90", [](const ByteImage&) { return LayoutFields{}; }};
  }
}

std::vector<BenchFile> Kpg5dBenchFiles() {
  return {
      {"largest.B80", Kpg5dImage(Kpg5dLayoutOf(Kpg5dModel::kTk930), 32000, 0x2020).Bytes(), ""},
      {"largest.F80", Kpg5dImage(Kpg5dLayoutOf(Kpg5dModel::kTk930Hd), 32000, 0x2020).Bytes(), ""}};
}

}  // namespace

FamilyFixtures Kpg5dTestRegistration() {
  // The script's first character picks the ending: 0 .B80, 1 .F80, 2 .B90, 3 .F90.
  return {Kpg5dDemoFiles, Kpg5dBenchFiles, {"0", "1", "2", "3"}, Kpg5dFuzzCase};
}

}  // namespace rfretune
