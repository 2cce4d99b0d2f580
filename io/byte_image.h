// A data file's bytes in memory: the one form in which the program reads
// and changes a file. A run reads the bytes its file's type can reach into
// an image (io/file_session.h), every operation works on the image, and the
// session writes back what differs; the page and the tests make images of
// bytes they hold.
//
// An image keeps the file's rules: bytes outside the file read 0, writes
// outside it are dropped, and the length never changes.
#ifndef RFRETUNE_IO_BYTE_IMAGE_H_
#define RFRETUNE_IO_BYTE_IMAGE_H_

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace rfretune {

class ByteImage {
 public:
  ByteImage() = default;
  explicit ByteImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  // True when every byte of [offset, offset + count) lies inside the file.
  bool Contains(std::int64_t offset, std::int64_t count = 1) const {
    return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
  }
  // The byte at the offset; 0 outside the file.
  std::uint8_t ReadByte(std::int64_t offset) const {
    return Contains(offset) ? bytes_[static_cast<std::size_t>(offset)] : 0;
  }
  // Writes the low 8 bits of the value (so -1 writes 255 and 300 writes
  // 44); dropped outside the file.
  void WriteByte(std::int64_t offset, int value) {
    if (Contains(offset))
      bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  friend bool operator==(const ByteImage&, const ByteImage&) = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

// Bytes two images of one file hold differently: offset -> (value before,
// value after).
using ByteChanges = std::map<std::int64_t, std::pair<std::uint8_t, std::uint8_t>>;

}  // namespace rfretune

#endif  // RFRETUNE_IO_BYTE_IMAGE_H_
