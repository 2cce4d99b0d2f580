// What a family's walk reads from: the open DataFile, or a data file's bytes
// held in memory (a builder's image, a fuzz input, a test fixture). Both read
// 0 outside the file and tell whether a span lies wholly inside it, so one
// walk serves the handlers, the builders, the fuzz oracle and the tests.
#ifndef RFRETUNE_FORMATS_CORE_BYTE_SOURCE_H_
#define RFRETUNE_FORMATS_CORE_BYTE_SOURCE_H_

#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

namespace rfretune {

template <typename T>
concept ByteSource = requires(T& bytes, std::int64_t offset, std::int64_t count) {
  { bytes.Size() } -> std::convertible_to<std::int64_t>;
  { bytes.Contains(offset, count) } -> std::same_as<bool>;
  { bytes.ReadByte(offset) } -> std::same_as<std::uint8_t>;
};

// A data file's bytes in memory, read and written under the DataFile's
// rules: 0 outside the file, writes outside it dropped, the length fixed.
class ByteImage {
 public:
  ByteImage() = default;
  explicit ByteImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  bool Contains(std::int64_t offset, std::int64_t count = 1) const {
    return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
  }
  std::uint8_t ReadByte(std::int64_t offset) const {
    return Contains(offset) ? bytes_[static_cast<std::size_t>(offset)] : 0;
  }
  void WriteByte(std::int64_t offset, int value) {
    if (Contains(offset))
      bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_BYTE_SOURCE_H_
