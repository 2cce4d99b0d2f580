// Shared by the journal's fuzz target and the seed maker: the journal's
// sum, reckoned here apart from the journal's own code, so that the target
// can seal a changed journal and reach past its sum, and the fixed file
// image every journal is held to.
#ifndef RFRETUNE_FUZZ_JOURNAL_FUZZ_H_
#define RFRETUNE_FUZZ_JOURNAL_FUZZ_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rfretune::fuzz {

// The length of a journal's first line, "rfretune journal 2\n".
inline constexpr std::size_t kJournalMagicSize = 19;

// CRC-32 of zip, a bit at a time, as a journal's last four bytes hold it
// (low byte first) over everything before them.
inline std::uint32_t JournalSum(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t at = 0; at < count; ++at) {
    crc ^= bytes[at];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

// The bytes with their last four replaced by the sum of the rest; bytes
// too short to hold a sum are returned as they are.
inline std::vector<std::uint8_t> Sealed(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < 4) return bytes;
  const std::size_t end = bytes.size() - 4;
  const std::uint32_t sum = JournalSum(bytes.data(), end);
  for (std::size_t k = 0; k < 4; ++k) bytes[end + k] = static_cast<std::uint8_t>(sum >> (8 * k));
  return bytes;
}

// A small synthetic file image: no two neighbouring bytes alike.
inline std::vector<std::uint8_t> FixedJournalImage() {
  std::vector<std::uint8_t> image(96);
  for (std::size_t k = 0; k < image.size(); ++k) {
    image[k] = static_cast<std::uint8_t>(k * 37 + 11);
  }
  return image;
}

}  // namespace rfretune::fuzz

#endif  // RFRETUNE_FUZZ_JOURNAL_FUZZ_H_
