// Synthetic KPG25D files built from the layout: the tests' fixtures, the
// benchmark's largest file and the demo files. Not linked by the program.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_FIXTURES_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_FIXTURES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/core/demo_file.h"
#include "io/byte_image.h"

namespace rfretune {

struct Kpg25dRecordSpec {
  std::uint8_t group_number = 0;
  std::uint16_t code = 0;
  std::uint8_t flags = 0;
};

class Kpg25dImage {
 public:
  // `size` bytes with every system slot empty and every other byte a filler
  // pattern, so that a stray write shows in a whole-file comparison.
  explicit Kpg25dImage(std::size_t size);

  // A system whose records start at `records_offset`: its pointer, its group
  // count (the number of records) and its records, placed where the walk
  // finds them. Bytes that would lie past the end are left out, which makes
  // a file cut short.
  Kpg25dImage& AddSystem(int slot, std::int64_t records_offset,
                         const std::vector<Kpg25dRecordSpec>& records);
  Kpg25dImage& SetPointerBytes(int slot, std::uint8_t low, std::uint8_t high);
  Kpg25dImage& SetGroupCount(int slot, std::uint8_t count);
  // Group number, code and flags of the record at `offset`.
  Kpg25dImage& SetRecord(std::int64_t offset, const Kpg25dRecordSpec& record);
  // Code and flags of the record at `offset`, as a batch or editor writes them.
  Kpg25dImage& SetCode(std::int64_t offset, std::uint16_t code, std::uint8_t flags);
  Kpg25dImage& SetByte(std::int64_t offset, std::uint8_t value);

  const std::vector<std::uint8_t>& Bytes() const { return image_.Bytes(); }

 private:
  ByteImage image_;
};

// Synthetic files of this family for build/demo/.
std::vector<DemoFile> Kpg25dDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_FIXTURES_H_
