// The 902-928 MHz band that every run moves frequencies into, and the
// 12.5 kHz raster that every radio type steps in: the editors judge typed
// frequencies by them, the listing marks stored ones outside the band,
// and each family's rule tables check their ranges against them.
#ifndef RFRETUNE_FORMATS_CORE_BAND_H_
#define RFRETUNE_FORMATS_CORE_BAND_H_

#include <cstdint>

namespace rfretune {

inline constexpr int kBandLowMhz = 902;
inline constexpr int kBandHighMhz = 928;

inline constexpr std::int64_t kHertzPerMhz = 1000000;
inline constexpr std::int64_t kRasterHertz = 12500;
// Codes of one raster step each, as the code-storing families keep them.
inline constexpr int kRasterStepsPerMhz = static_cast<int>(kHertzPerMhz / kRasterHertz);
static_assert(kRasterStepsPerMhz == 80);

inline constexpr std::int64_t kBandLowHertz = kBandLowMhz * kHertzPerMhz;
inline constexpr std::int64_t kBandHighHertz = kBandHighMhz * kHertzPerMhz;

// Hundreds of hertz: the finest step any of the files stores, four
// decimals of a megahertz.
inline constexpr std::int64_t kHundredHertzPerMhz = kHertzPerMhz / 100;
inline constexpr std::int64_t kRasterHundredHertz = kRasterHertz / 100;
inline constexpr std::int64_t kBandLowHundredHertz = kBandLowMhz * kHundredHertzPerMhz;
inline constexpr std::int64_t kBandHighHundredHertz = kBandHighMhz * kHundredHertzPerMhz;

constexpr std::int64_t HertzOf(std::int64_t hundred_hertz) { return hundred_hertz * 100; }

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_BAND_H_
