#include "formats/kpg5d/kpg5d_fixtures.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "formats/core/stored_numbers.h"

namespace rfretune {

Kpg5dImage::Kpg5dImage(const Kpg5dLayout& layout, std::uint16_t code, std::uint16_t filler)
    : layout_(layout), filler_(filler) {
  const std::int64_t end = Kpg5dLayoutEnd(layout_);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
  for (std::int64_t offset = 0; offset < end; ++offset) {
    bytes[static_cast<std::size_t>(offset)] = FillerAt(offset);
  }
  image_ = ByteImage(std::move(bytes));
  ForEachKpg5dCode(image_, layout_, [&](const Kpg5dCode& found) {
    WriteLe16(image_, found.offset, code);
  });
}

std::uint8_t Kpg5dImage::FillerAt(std::int64_t offset) const {
  return SplitLe16(filler_)[offset % 2 == 0 ? 0 : 1];
}

Kpg5dImage& Kpg5dImage::SetCode(int record, int index, std::uint16_t code) {
  ForEachKpg5dCode(image_, layout_, [&](const Kpg5dCode& found) {
    if (found.record != record || found.index != index) return;
    WriteLe16(image_, found.offset, code);
  });
  return *this;
}

Kpg5dImage& Kpg5dImage::AppendFiller(std::int64_t count) {
  std::vector<std::uint8_t> bytes = image_.Bytes();
  const auto end = static_cast<std::int64_t>(bytes.size());
  for (std::int64_t offset = end; offset < end + count; ++offset) bytes.push_back(FillerAt(offset));
  image_ = ByteImage(std::move(bytes));
  return *this;
}

namespace {

std::vector<std::uint8_t> DemoImage(Kpg5dModel model) {
  const Kpg5dLayout& layout = Kpg5dLayoutOf(model);
  // Blank codes are 0, outside both ranges; other bytes hold blanks.
  Kpg5dImage image(layout, /*code=*/0, /*filler=*/0x2020);
  // Both edges of both ranges, the codes just outside them, one code from
  // the middle of each range and one already in the band, in the first
  // codes of the file; the rest stay blank.
  constexpr std::uint16_t kDemoCodes[] = {31713, 32431, 32432, 33231, 31712,
                                          33232, 32000, 33000, 36600};
  const ByteImage blank(image.Bytes());
  std::vector<Kpg5dCode> codes;
  ForEachKpg5dCode(blank, layout, [&](const Kpg5dCode& code) { codes.push_back(code); });
  for (std::size_t next = 0; next < std::size(kDemoCodes) && next < codes.size(); ++next) {
    image.SetCode(codes[next].record, codes[next].index, kDemoCodes[next]);
  }
  return image.Bytes();
}

}  // namespace

std::vector<DemoFile> Kpg5dDemoFiles() {
  return {DemoFile{"radio.B80", DemoImage(Kpg5dModel::kTk930)},
          DemoFile{"radio.F80", DemoImage(Kpg5dModel::kTk930Hd)}};
}

}  // namespace rfretune
