/*
 * Builds synthetic .DAT images byte by byte from the layout, and the two demo files from them. A
 * DatImage starts as filler with the signature and every system absent. AddSystem writes a
 * system's entry, group count and trunk marker, then walks the system with the program's own walk,
 * so each record lands where the program looks. Frequencies are given as MHz text and coded by the
 * variant's encoder.
 */
#include "formats/dat/dat_fixtures.h"

#include <string>
#include <utility>

#include "formats/core/stored_numbers.h"

namespace rfretune {

namespace {

// Varies from byte to byte and never repeats within a record, so that a
// byte moved or written by mistake shows.
std::uint8_t Filler(std::int64_t offset) {
  // 37 is odd, so any 256 consecutive offsets take 256 different values: offset 0 gives 11, offset
  // 1 gives 48.
  return static_cast<std::uint8_t>((offset * 37 + 11) & 0xFF);
}

}  // namespace

DatImage::DatImage(const DatVariantDescription& variant, std::int64_t size) : variant_(variant) {
  Resize(size);
  SetByte(kDatSignatureOffset, variant.signature[0]);
  SetByte(kDatSignatureOffset + 1, variant.signature[1]);
  for (int s = 1; s <= kDatSystemCount; ++s) {
    SetEntry(s, kDatAbsentSystemByte, kDatAbsentSystemByte);
  }
}

DatImage& DatImage::AddSystem(int system_number, std::int64_t base,
                              const std::vector<DatRecordSpec>& records, bool trunked) {
  // The entry holds base - 51, low byte first: base 200 is stored as 149, 0.
  const std::int64_t value = base - kDatSystemBaseBias;
  const Le16Bytes entry = SplitLe16(value);
  SetEntry(system_number, entry[0], entry[1]);
  // The walk below reads this count back, so it must be written first; the size is cut to one
  // byte, so 256 records would read back as none.
  SetByte(DatGroupCountOffset(variant_, system_number, base),
          static_cast<std::uint8_t>(records.size()));
  SetByte(DatTrunkMarkerOffset(variant_, system_number, base),
          trunked ? 0 : kDatConventionalMarker);
  ForEachDatSystemRecord(
      image_, variant_, ReadDatSystemEntry(image_, system_number), [&](const DatRecord& found) {
        const DatRecordSpec& record = records[static_cast<std::size_t>(found.index)];
        SetByte(DatGroupNumberOffset(found.origin), record.group);
        for (DatRole role : kDatRoles) {
          SetCode(found.FrequencyField(role).offset,
                  role == DatRole::kReceive ? record.receive : record.transmit);
          // KPG35D records have no attribute bytes, so the filler stays at those offsets.
          if (variant_.has_attributes) {
            SetByte(found.AttributeField(role).offset, role == DatRole::kReceive
                                                           ? record.receive_attribute
                                                           : record.transmit_attribute);
          }
        }
      });
  return *this;
}

DatImage& DatImage::SetEntry(int system_number, std::uint8_t low, std::uint8_t high) {
  const std::int64_t offset = DatSystemEntryOffset(system_number);
  SetByte(offset, low);
  return SetByte(offset + 1, high);
}

DatImage& DatImage::SetByte(std::int64_t offset, std::uint8_t value) {
  image_.WriteByte(offset, value);
  return *this;
}

std::int64_t DatImage::RecordOrigin(int system_number, int record_index) const {
  // Counts only records lying wholly inside the file, so record_index skips any that run past the
  // end; -1 when there is no such record.
  std::int64_t found = -1;
  int index = 0;
  ForEachDatSystemRecord(image_, variant_, ReadDatSystemEntry(image_, system_number),
                         [&](const DatRecord& record) {
                           if (record.inside && index++ == record_index) found = record.origin;
                         });
  return found;
}

DatImage& DatImage::SetFrequency(int system_number, int record_index, DatRole role,
                                 const DatFrequencyCode& code) {
  const std::int64_t origin = RecordOrigin(system_number, record_index);
  if (origin < 0) return *this;
  return SetCode(DatFrequencyOffset(origin, role), code);
}

DatImage& DatImage::SetCode(std::int64_t start, const DatFrequencyCode& code) {
  // code[0] goes to start, and code[3], the most significant pair, to start + 3.
  for (std::size_t k = 0; k < code.size(); ++k) {
    SetByte(start + static_cast<std::int64_t>(k), code[k]);
  }
  return *this;
}

DatImage& DatImage::Resize(std::int64_t size) {
  // Filler is taken from the absolute offset, so a grown image holds the same pattern as one built
  // at that size; shrinking just truncates.
  std::vector<std::uint8_t> bytes = image_.Bytes();
  const std::size_t old_size = bytes.size();
  bytes.resize(static_cast<std::size_t>(size));
  for (std::size_t k = old_size; k < bytes.size(); ++k) {
    bytes[k] = Filler(static_cast<std::int64_t>(k));
  }
  image_ = ByteImage(std::move(bytes));
  return *this;
}

DatFrequencyCode DatCode(const DatVariantDescription& variant, std::string_view mhz_text) {
  std::int64_t hundred_hertz = 0;
  // Only digits count, so "935.1250" gives 9351250 hundreds of hertz; the text needs exactly four
  // decimals.
  for (char c : mhz_text) {
    if (c >= '0' && c <= '9') hundred_hertz = 10 * hundred_hertz + (c - '0');
  }
  return DatEncodeFrequency(variant, hundred_hertz);
}

DatRecordSpec DatRecordOf(const DatVariantDescription& variant, std::uint8_t group,
                          std::string_view receive, std::string_view transmit,
                          std::uint8_t receive_attribute, std::uint8_t transmit_attribute) {
  return {group, DatCode(variant, receive), DatCode(variant, transmit), receive_attribute,
          transmit_attribute};
}

namespace {

// A file with something for every path of the batch: frequencies to move
// on both roles, frequencies already in the band, attributes to mark, an
// absent system by either byte, a trunked system and a group number used
// twice.
DemoFile DemoFor(const DatVariantDescription& variant, std::string name) {
  const auto& v = variant;
  DatImage image(variant, 1024);
  // System 1, base 200, conventional: frequencies to move and ones already in band, with
  // attributes of 51 and 50 mixed.
  image.AddSystem(
      1, 200,
      {DatRecordOf(v, 1, "935.1250", "896.1250", 51, 51),
       DatRecordOf(v, 2, "937.5000", "898.7625", 51, 50), DatRecordOf(v, 3, "927.0000", "902.0000"),
       DatRecordOf(v, 4, "939.9875", "900.0125", 50, 51)});
  // System 2 is absent by its low byte only, and system 3 by its high byte only.
  image.SetEntry(2, kDatAbsentSystemByte, 0);
  image.SetEntry(3, 0, kDatAbsentSystemByte);
  image.AddSystem(4, 400,
                  {DatRecordOf(v, 1, "936.0000", "897.0000", 51, 51),
                   DatRecordOf(v, 2, "938.2500", "899.5000")},
                  /*trunked=*/true);
  // System 5 uses group 7 twice and holds an 851 MHz pair.
  image.AddSystem(
      5, 500,
      {DatRecordOf(v, 7, "851.0125", "806.0125"), DatRecordOf(v, 8, "935.6000", "896.6000", 51, 51),
       DatRecordOf(v, 7, "938.0000", "899.0000", 51, 51)});
  return {std::move(name), image.Bytes()};
}

}  // namespace

std::vector<DemoFile> DatDemoFiles() {
  return {DemoFor(kKpg49dDescription, "kpg49d.dat"), DemoFor(kKpg35dDescription, "kpg35d.dat")};
}

}  // namespace rfretune
