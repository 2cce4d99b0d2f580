// Synthetic .DAT images built from the layout, shared by the tests, the
// benchmark, the fuzzers and the demo files; not linked by the program. Every byte the layout does
// not name holds a filler pattern, so that a comparison of whole files shows any stray write.
#ifndef RFRETUNE_FORMATS_DAT_DAT_FIXTURES_H_
#define RFRETUNE_FORMATS_DAT_DAT_FIXTURES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/core/demo_file.h"
#include "formats/dat/dat_layout.h"

namespace rfretune {

struct DatRecordSpec {
  std::uint8_t group = 1;
  DatFrequencyCode receive{};
  DatFrequencyCode transmit{};
  // KPG49D only; KPG35D records keep the filler there.
  std::uint8_t receive_attribute = kDatAttributeAfter;
  std::uint8_t transmit_attribute = kDatAttributeAfter;
};

class DatImage {
 public:
  // `size` bytes: filler, the variant's signature, and all 32 systems absent.
  DatImage(const DatVariantDescription& variant, std::int64_t size);

  // Makes the system present with its base at `base` (its entry holds
  // base - 51), conventional or trunked, holding these records.
  DatImage& AddSystem(int system_number, std::int64_t base,
                      const std::vector<DatRecordSpec>& records, bool trunked = false);
  DatImage& SetEntry(int system_number, std::uint8_t low, std::uint8_t high);
  DatImage& SetByte(std::int64_t offset, std::uint8_t value);
  // The code of a record found by the walk (record_index counts the records
  // of that system that lie wholly inside the file).
  DatImage& SetFrequency(int system_number, int record_index, DatRole role,
                         const DatFrequencyCode& code);
  std::int64_t RecordOrigin(int system_number, int record_index) const;
  // The four bytes of a frequency code from `start` on.
  DatImage& SetCode(std::int64_t start, const DatFrequencyCode& code);
  DatImage& Resize(std::int64_t size);

  const std::vector<std::uint8_t>& Bytes() const { return image_.Bytes(); }
  // The image the builder fills, for the walk.
  const ByteImage& Image() const { return image_; }
  operator const ByteImage&() const { return image_; }  // NOLINT: a builder of an image
  std::int64_t Size() const { return image_.Size(); }
  std::uint8_t ReadByte(std::int64_t offset) const { return image_.ReadByte(offset); }

 private:
  const DatVariantDescription& variant_;
  ByteImage image_;
};

// The stored code of a frequency written as three megahertz digits, a point
// and four decimals ("935.1250"), in the variant's unit.
DatFrequencyCode DatCode(const DatVariantDescription& variant, std::string_view mhz_text);

// A record of the group number, the two frequencies given as MHz text, and
// the two attributes (KPG49D's mark of a moved frequency by default).
DatRecordSpec DatRecordOf(const DatVariantDescription& variant, std::uint8_t group,
                          std::string_view receive, std::string_view transmit,
                          std::uint8_t receive_attribute = kDatAttributeAfter,
                          std::uint8_t transmit_attribute = kDatAttributeAfter);

// Synthetic files of this family for build/demo/.
std::vector<DemoFile> DatDemoFiles();

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_FIXTURES_H_
