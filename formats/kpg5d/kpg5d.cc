#include "formats/kpg5d/kpg5d.h"

#include <vector>

#include "formats/core/stored_numbers.h"
#include "formats/kpg5d/kpg5d_layout.h"
#include "formats/kpg5d/kpg5d_rules.h"

namespace rfretune {
namespace {

// Every code that lies wholly inside the file is found first, then each
// one in a source range is shifted and written back; a code in neither
// range keeps its bytes. A code the end of the file cuts through, and every
// code past it, is left alone: a short file keeps its length rather than
// being padded out with zero codes.
std::optional<int> ConvertKpg5dCodes(ByteImage& image, const Kpg5dLayout& layout) {
  std::vector<Kpg5dCode> codes;
  ForEachKpg5dCode(image, layout, [&codes](const Kpg5dCode& code) {
    if (code.inside) codes.push_back(code);
  });
  for (const Kpg5dCode& code : codes) {
    const std::optional<Kpg5dCodeBytes> converted = ConvertKpg5dCode(SplitLe16(code.code));
    if (!converted) continue;
    image.WriteByte(code.offset, (*converted)[0]);
    image.WriteByte(code.offset + 1, (*converted)[1]);
  }
  return 0;
}

}  // namespace

std::optional<int> ConvertTk930Image(ByteImage& image) {
  return ConvertKpg5dCodes(image, Kpg5dLayoutOf(Kpg5dModel::kTk930));
}

std::optional<int> ConvertTk930HdImage(ByteImage& image) {
  return ConvertKpg5dCodes(image, Kpg5dLayoutOf(Kpg5dModel::kTk930Hd));
}

const RunForm* Kpg5dForm(const ByteImage&) {
  static constexpr RunForm kForm{"", kProcessComplete};
  return &kForm;
}

}  // namespace rfretune
