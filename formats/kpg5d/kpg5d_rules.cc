#include "formats/kpg5d/kpg5d_rules.h"

#include <iterator>

#include "formats/core/band.h"
#include "formats/core/stored_numbers.h"
#include "formats/kpg5d/kpg5d_layout.h"

namespace rfretune {
namespace {

// A source range, in codes (both ends included), and its shift as the
// file's software applies it: the low amount is added to the low byte,
// carrying into the high byte past 255, then the high amount to the high
// byte. That is one 16-bit addition.
struct Kpg5dRange {
  int first_code;
  int last_code;
  std::uint8_t low_plus;
  std::uint8_t high_plus;
  constexpr int Net() const { return JoinLe16(low_plus, high_plus); }
};

// Range A is the 9 MHz directly below range B, which is 10 MHz wide; A goes
// up 51 MHz and B up 58 MHz. A leaves out 31712 itself, B leaves out 33232.
constexpr Kpg5dRange kKpg5dRanges[] = {
    {31713, 32431, 240, 15},
    {32432, 33231, 32, 18},
};

// Every shifted code lies above both ranges (and within 16 bits), so a code
// is shifted at most once and a converted file converts to itself.
constexpr bool ShiftedCodesLeaveEveryRange() {
  const int highest = kKpg5dRanges[std::size(kKpg5dRanges) - 1].last_code;
  for (const Kpg5dRange& range : kKpg5dRanges) {
    if (range.first_code + range.Net() <= highest || range.last_code + range.Net() > 0xFFFF) {
      return false;
    }
  }
  return kKpg5dRanges[0].last_code + 1 == kKpg5dRanges[1].first_code;
}

static_assert(ShiftedCodesLeaveEveryRange());
// Read as frequencies, the ranges run from 851.0125 to 869.9875 MHz and
// move to 902.0125 to 927.9875 MHz.
static_assert(kKpg5dRanges[0].first_code == kKpg5dCodeAt902Mhz - 51 * kRasterStepsPerMhz + 1);
static_assert(kKpg5dRanges[1].last_code == kKpg5dCodeAt902Mhz - 32 * kRasterStepsPerMhz - 1);
static_assert(kKpg5dRanges[0].first_code + kKpg5dRanges[0].Net() == kKpg5dCodeAt902Mhz + 1);

}  // namespace

std::optional<Kpg5dCodeBytes> ConvertKpg5dCode(const Kpg5dCodeBytes& bytes) {
  const int value = JoinLe16(bytes);
  for (const Kpg5dRange& range : kKpg5dRanges) {
    if (value < range.first_code || value > range.last_code) continue;
    const int shifted = value + range.Net();
    return SplitLe16(shifted);
  }
  return std::nullopt;
}

}  // namespace rfretune
