#include "formats/kpg16d/kpg16d_rules.h"

#include <initializer_list>
#include <iterator>

#include "formats/core/band.h"
#include "formats/core/stored_numbers.h"
#include "formats/kpg16d/kpg16d_layout.h"

namespace rfretune {
namespace {

// A shift as the file's software applies it: the high amount comes off the
// high byte and the low amount off the low byte, borrowing from the high
// byte when the low byte goes below 0. That is one 16-bit subtraction.
struct Tk431Shift {
  std::uint8_t high;
  std::uint8_t low;
  constexpr int Net() const { return JoinLe16(low, high); }
};

// A source range, in codes (both ends included), with its two shifts. The
// alternative shift serves slots whose flags hold both kAlternativeFlags
// bits, and clears kClearedFlag on the way.
struct Tk431Range {
  int first_code;
  int last_code;
  Tk431Shift normal;
  Tk431Shift alternative;
};

// 1, 3 and 1 MHz wide, contiguous. The normal shifts go 8, 17 and 13 MHz
// down, the alternative shifts 33, 29 and 36 MHz. The lowest range leaves
// out 6720 (high 26, low 64) itself.
constexpr Tk431Range kTk431Ranges[] = {
    {6721, 6799, {2, 128}, {10, 80}},
    {6800, 7039, {5, 80}, {9, 16}},
    {7040, 7119, {4, 16}, {11, 64}},
};

// Read as frequencies, the ranges run from 935.0125 to 939.9875 MHz.
static_assert(kTk431Ranges[0].first_code == kKpg16dCodeAt902Mhz + 33 * kRasterStepsPerMhz + 1);
static_assert(kTk431Ranges[2].last_code == kKpg16dCodeAt902Mhz + 38 * kRasterStepsPerMhz - 1);

constexpr std::uint8_t kAlternativeFlags = 0x12;
constexpr std::uint8_t kClearedFlag = 0x02;

constexpr bool RangesAreOrderedAndContiguous() {
  for (std::size_t i = 0; i + 1 < std::size(kTk431Ranges); ++i) {
    if (kTk431Ranges[i].last_code + 1 != kTk431Ranges[i + 1].first_code) return false;
  }
  return true;
}

// Every shifted code lands below the lowest source range, so a code is
// shifted at most once and a converted file converts to itself.
constexpr bool ShiftedCodesLeaveEveryRange() {
  const int lowest = kTk431Ranges[0].first_code;
  for (const Tk431Range& range : kTk431Ranges) {
    for (const Tk431Shift& shift : {range.normal, range.alternative}) {
      if (range.first_code - shift.Net() < 0 || range.last_code - shift.Net() >= lowest) {
        return false;
      }
    }
  }
  return true;
}

static_assert(RangesAreOrderedAndContiguous());
static_assert(ShiftedCodesLeaveEveryRange());

}  // namespace

std::optional<Tk431SlotBytes> ConvertTk431Slot(const Tk431SlotBytes& bytes) {
  const auto [low, high, flags] = bytes;
  const int code = JoinLe16(low, high);
  for (const Tk431Range& range : kTk431Ranges) {
    if (code < range.first_code || code > range.last_code) continue;
    const bool alternative = (flags & kAlternativeFlags) == kAlternativeFlags;
    const int shifted = code - (alternative ? range.alternative : range.normal).Net();
    const Le16Bytes moved = SplitLe16(shifted);
    return Tk431SlotBytes{
        moved[0],
        moved[1],
        static_cast<std::uint8_t>(alternative ? flags & ~kClearedFlag : flags),
    };
  }
  return std::nullopt;
}

}  // namespace rfretune
