#include "io/journal.h"

#include <array>
#include <cstring>

#include "io/durable_file.h"
#include "io/file_system.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

constexpr char kMagic[] = "rfretune journal 1\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
// A journal holds at most the bytes before and after of every changed
// byte of a window of the file, far less than this.
constexpr std::int64_t kLargestJournal = 64 * 1024 * 1024;

// CRC-32 (the polynomial of zip and PNG), four bytes a step: table k
// gives the CRC of a byte followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 4> Crc32Tables() {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (std::uint32_t n = 0; n < 256; ++n) {
    for (std::size_t k = 1; k < 4; ++k) {
      tables[k][n] = tables[0][tables[k - 1][n] & 0xFF] ^ (tables[k - 1][n] >> 8);
    }
  }
  return tables;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count) {
  static constexpr std::array<std::array<std::uint32_t, 256>, 4> kTables = Crc32Tables();
  std::uint32_t crc = 0xFFFFFFFFu;
  std::size_t at = 0;
  for (; count - at >= 4; at += 4) {
    crc ^= std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
    crc = kTables[3][crc & 0xFF] ^ kTables[2][(crc >> 8) & 0xFF] ^ kTables[1][(crc >> 16) & 0xFF] ^
          kTables[0][crc >> 24];
  }
  for (; at < count; ++at) crc = kTables[0][(crc ^ bytes[at]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Numbers are stored little-endian, eight bytes each (four for the sum).
std::array<std::uint8_t, 8> Little(std::uint64_t value) {
  std::array<std::uint8_t, 8> little;
  for (std::size_t k = 0; k < little.size(); ++k) {
    little[k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  return little;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes = 8) {
  const std::array<std::uint8_t, 8> little = Little(value);
  const std::size_t at = out.size();
  out.resize(at + bytes);
  for (std::size_t k = 0; k < bytes; ++k) out[at + k] = little[k];
}

class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, std::size_t end) : bytes_(bytes), end_(end) {}
  bool Take(std::uint64_t& value) {
    if (end_ - at_ < 8) return false;
    value = 0;
    for (int k = 0; k < 8; ++k) value |= std::uint64_t{bytes_[at_ + k]} << (8 * k);
    at_ += 8;
    return true;
  }
  bool Take(std::size_t count, const std::uint8_t*& start) {
    if (end_ - at_ < count) return false;
    start = bytes_.data() + at_;
    at_ += count;
    return true;
  }
  bool AtEnd() const { return at_ == end_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t end_;
  std::size_t at_ = kMagicSize;
};

}  // namespace

JournalEncoder::JournalEncoder(std::uint64_t volume, std::uint64_t number, std::int64_t size,
                               const std::string& backup)
    : out_(kMagic, kMagic + kMagicSize) {
  Put(out_, volume);
  Put(out_, number);
  Put(out_, static_cast<std::uint64_t>(size));
  Put(out_, backup.size());
  out_.insert(out_.end(), backup.begin(), backup.end());
  count_at_ = out_.size();
  Put(out_, 0);
}

void JournalEncoder::Reserve(std::size_t bytes, std::size_t count) {
  out_.reserve(out_.size() + 2 * bytes + 16 * count + 4);
}

void JournalEncoder::Add(std::int64_t offset, const std::uint8_t* before,
                         const std::uint8_t* after, std::size_t length) {
  const std::size_t at = out_.size();
  out_.resize(at + 16 + 2 * length);
  std::uint8_t* const put = out_.data() + at;
  const std::array<std::uint8_t, 8> where = Little(static_cast<std::uint64_t>(offset));
  const std::array<std::uint8_t, 8> count = Little(length);
  std::memcpy(put, where.data(), 8);
  std::memcpy(put + 8, count.data(), 8);
  std::memcpy(put + 16, before, length);
  std::memcpy(put + 16 + length, after, length);
  ++count_;
}

std::vector<std::uint8_t> JournalEncoder::Finish() {
  const std::array<std::uint8_t, 8> count = Little(count_);
  for (std::size_t k = 0; k < count.size(); ++k) out_[count_at_ + k] = count[k];
  Put(out_, Crc32(out_.data(), out_.size()), 4);
  return std::move(out_);
}

std::vector<std::uint8_t> EncodeJournal(const Journal& journal) {
  JournalEncoder encoder(journal.volume, journal.number, journal.size, journal.backup);
  for (const JournalRange& range : journal.ranges) {
    encoder.Add(range.offset, range.before.data(), range.after.data(), range.before.size());
  }
  return encoder.Finish();
}

JournalState DecodeJournal(const std::vector<std::uint8_t>& bytes, Journal& journal) {
  if (bytes.size() < kMagicSize || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0) {
    return JournalState::kNotOurs;
  }
  if (bytes.size() < kMagicSize + 4) return JournalState::kDamaged;
  const std::size_t end = bytes.size() - 4;
  std::uint32_t sum = 0;
  for (int k = 0; k < 4; ++k) sum |= std::uint32_t{bytes[end + k]} << (8 * k);
  if (sum != Crc32(bytes.data(), end)) return JournalState::kDamaged;

  Reader reader(bytes, end);
  Journal read;
  std::uint64_t size = 0, length = 0, count = 0;
  const std::uint8_t* start = nullptr;
  if (!reader.Take(read.volume) || !reader.Take(read.number) || !reader.Take(size) ||
      !reader.Take(length) || !reader.Take(length, start)) {
    return JournalState::kDamaged;
  }
  read.size = static_cast<std::int64_t>(size);
  read.backup.assign(reinterpret_cast<const char*>(start), length);
  if (!reader.Take(count)) return JournalState::kDamaged;
  for (std::uint64_t k = 0; k < count; ++k) {
    std::uint64_t offset = 0;
    const std::uint8_t* before = nullptr;
    const std::uint8_t* after = nullptr;
    if (!reader.Take(offset) || !reader.Take(length) || !reader.Take(length, before) ||
        !reader.Take(length, after)) {
      return JournalState::kDamaged;
    }
    read.ranges.push_back(JournalRange{static_cast<std::int64_t>(offset),
                                       std::vector<std::uint8_t>(before, before + length),
                                       std::vector<std::uint8_t>(after, after + length)});
  }
  if (!reader.AtEnd()) return JournalState::kDamaged;
  journal = std::move(read);
  return JournalState::kJournal;
}

std::string JournalNameOf(const std::string& data_file_name) {
  return file_system::ResolvedName(data_file_name) + ".journal";
}

std::string PartialJournalNameOf(const std::string& journal_name) {
  return journal_name + ".partial";
}

JournalFound FindJournal(FileCalls& calls, const std::string& journal_name, Journal& journal,
                         int& error) {
  error = 0;
  const FileHandle file = file_system::OpenToRead(journal_name);
  if (file == kNoFile) {
    error = LastSystemError();
    return file_system::NoSuchFile(error) ? JournalFound::kNone : JournalFound::kUnreadable;
  }
  std::vector<std::uint8_t> bytes;
  FileIdentity identity;
  JournalFound found = JournalFound::kUnreadable;
  if (!file_system::IdentityOf(file, identity)) {
    error = LastSystemError();
  } else if (identity.size > kLargestJournal) {
    found = JournalFound::kNotOurs;
  } else {
    bytes.resize(static_cast<std::size_t>(identity.size));
    const std::int64_t got = ReadFully(calls, file, bytes.data(), bytes.size(), 0);
    if (got < 0) {
      error = LastSystemError();
    } else {
      bytes.resize(static_cast<std::size_t>(got));
      switch (DecodeJournal(bytes, journal)) {
        case JournalState::kJournal:
          found = JournalFound::kJournal;
          break;
        case JournalState::kNotOurs:
          found = JournalFound::kNotOurs;
          break;
        case JournalState::kDamaged:
          found = JournalFound::kDamaged;
          break;
      }
    }
  }
  file_system::Close(file);
  return found;
}

int WriteJournal(FileCalls& calls, const std::string& journal_name,
                 const std::vector<std::uint8_t>& bytes, std::string& warning) {
  NewFile file(calls, PartialJournalNameOf(journal_name));
  if (const int error = file.Create()) return error;
  if (WriteFully(calls, file.Handle(), bytes.data(), bytes.size(), 0) !=
      static_cast<std::int64_t>(bytes.size())) {
    return LastSystemError();
  }
  if (const int error = file.Finish()) return error;
  if (const int error = file.Place(journal_name)) return error;
  int error = 0;
  switch (SyncFolderOf(journal_name, calls, error)) {
    case FolderSync::kDone:
      break;
    case FolderSync::kUnsupported:
      warning = FolderSyncWarning(journal_name, error, "journal");
      break;
    case FolderSync::kFailed:
      // A journal whose name may not last must not stand for a change
      // that never began.
      file_system::Remove(journal_name);
      return error;
  }
  return 0;
}

}  // namespace rfretune
