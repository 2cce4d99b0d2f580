// Whole synthetic KPG5D files, built from a layout row through the layout's
// walk, for the tests, the fuzz seeds, the benchmark and the demo files. Not
// part of the program.
#ifndef RFRETUNE_FORMATS_KPG5D_KPG5D_FIXTURES_H_
#define RFRETUNE_FORMATS_KPG5D_KPG5D_FIXTURES_H_

#include <cstdint>
#include <vector>

#include "formats/core/demo_file.h"
#include "formats/kpg5d/kpg5d_layout.h"
#include "io/byte_image.h"

namespace rfretune {

class Kpg5dImage {
 public:
  // A file just long enough for every code of the layout. Every code holds
  // `code`; every other byte holds the repeating pair `filler`, low byte at
  // even offsets, so that a stray read or write at any position shows.
  Kpg5dImage(const Kpg5dLayout& layout, std::uint16_t code, std::uint16_t filler);

  Kpg5dImage& SetCode(int record, int index, std::uint16_t code);
  // Appends `count` bytes of filler past the last code.
  Kpg5dImage& AppendFiller(std::int64_t count);

  const std::vector<std::uint8_t>& Bytes() const { return image_.Bytes(); }

 private:
  std::uint8_t FillerAt(std::int64_t offset) const;

  Kpg5dLayout layout_;
  std::uint16_t filler_;
  ByteImage image_;
};

// Synthetic files of this family for build/demo/.
std::vector<DemoFile> Kpg5dDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG5D_KPG5D_FIXTURES_H_
