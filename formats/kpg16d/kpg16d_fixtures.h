// Whole synthetic KPG16D files, built through the layout's walk, for the
// tests, the fuzz seeds, the benchmark and the demo files. Not part of the
// program.
#ifndef RFRETUNE_FORMATS_KPG16D_KPG16D_FIXTURES_H_
#define RFRETUNE_FORMATS_KPG16D_KPG16D_FIXTURES_H_

#include <cstdint>
#include <vector>

#include "formats/core/demo_file.h"
#include "io/byte_image.h"

namespace rfretune {

class Kpg16dImage {
 public:
  // 16 blocks, all in use. Every slot holds `code` and `flags`; every byte
  // the layout does not name holds the repeating pair `filler`, low byte at
  // even offsets, so that a stray read or write at any position shows.
  Kpg16dImage(std::uint16_t code, std::uint8_t flags, std::uint16_t filler);

  Kpg16dImage& SetMarker(int block, std::uint8_t marker);
  Kpg16dImage& SetSlot(int block, int slot, std::uint16_t code, std::uint8_t flags);
  // Appends `count` bytes of filler past the end of the layout.
  Kpg16dImage& AppendFiller(std::int64_t count);

  const std::vector<std::uint8_t>& Bytes() const { return image_.Bytes(); }

 private:
  std::uint8_t FillerAt(std::int64_t offset) const;

  std::uint16_t filler_;
  ByteImage image_;
};

// Synthetic files of this family for build/demo/.
std::vector<DemoFile> Kpg16dDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG16D_KPG16D_FIXTURES_H_
