#include "io/journal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/durable_file.h"
#include "io/file_system.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

// Journals of the first layout named the backup as it was typed; those of
// the second, in full. A spent journal of either keeps its length.
constexpr char kMagic[] = "rfretune journal 2\n";
constexpr char kFirstMagic[] = "rfretune journal 1\n";
constexpr char kSpentMagic[] = "rfretune journal -\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
static_assert(sizeof kFirstMagic == sizeof kMagic && sizeof kSpentMagic == sizeof kMagic);
// The longest backup name a journal may hold: longer than any full name
// Linux or Windows (32,767 UTF-16 units, three UTF-8 bytes each) allows.
constexpr std::int64_t kLongestBackupName = 3 * 32768;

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
  if (bytes.size() < kMagicSize) return JournalState::kNotOurs;
  if (std::memcmp(bytes.data(), kSpentMagic, kMagicSize) == 0) return JournalState::kSpent;
  int layout = 0;
  if (std::memcmp(bytes.data(), kMagic, kMagicSize) == 0) layout = 2;
  if (std::memcmp(bytes.data(), kFirstMagic, kMagicSize) == 0) layout = 1;
  if (layout == 0) return JournalState::kNotOurs;
  if (bytes.size() < kMagicSize + 4) return JournalState::kDamaged;
  const std::size_t end = bytes.size() - 4;
  std::uint32_t sum = 0;
  for (int k = 0; k < 4; ++k) sum |= std::uint32_t{bytes[end + k]} << (8 * k);
  if (sum != Crc32(bytes.data(), end)) return JournalState::kDamaged;

  Reader reader(bytes, end);
  Journal read;
  read.layout = layout;
  std::uint64_t size = 0, length = 0, count = 0;
  const std::uint8_t* start = nullptr;
  if (!reader.Take(read.volume) || !reader.Take(read.number) || !reader.Take(size) ||
      !reader.Take(length) || !reader.Take(length, start)) {
    return JournalState::kDamaged;
  }
  if (size > static_cast<std::uint64_t>(INT64_MAX)) return JournalState::kDamaged;
  read.size = static_cast<std::int64_t>(size);
  read.backup.assign(reinterpret_cast<const char*>(start), length);
  if (!reader.Take(count)) return JournalState::kDamaged;
  // Ranges follow one another and never overlap, as the writer lays them
  // out: a journal that says two things of one byte is damaged.
  std::uint64_t next_free = 0;
  for (std::uint64_t k = 0; k < count; ++k) {
    std::uint64_t offset = 0;
    const std::uint8_t* before = nullptr;
    const std::uint8_t* after = nullptr;
    if (!reader.Take(offset) || !reader.Take(length) || !reader.Take(length, before) ||
        !reader.Take(length, after) || offset > static_cast<std::uint64_t>(INT64_MAX) ||
        offset < next_free) {
      return JournalState::kDamaged;
    }
    next_free = offset + length;  // no overflow: offset <= INT64_MAX, length < SIZE_MAX / 2
    read.ranges.push_back(JournalRange{static_cast<std::int64_t>(offset),
                                       std::vector<std::uint8_t>(before, before + length),
                                       std::vector<std::uint8_t>(after, after + length)});
  }
  if (!reader.AtEnd()) return JournalState::kDamaged;
  journal = std::move(read);
  return JournalState::kJournal;
}

std::vector<std::uint8_t> SpentJournalHeader() {
  return std::vector<std::uint8_t>(kSpentMagic, kSpentMagic + kMagicSize);
}

std::int64_t LargestJournalFor(std::int64_t reach) {
  // The header, the backup's name and the sum, and for every changed byte
  // at most its bytes before and after and, in a range of its own, an
  // offset and a length.
  return static_cast<std::int64_t>(kMagicSize) + 4 * 8 + kLongestBackupName + 8 + 4 +
         std::max<std::int64_t>(reach, 0) * (2 + 16);
}

JournalFit FitOf(const Journal& journal, const std::vector<std::uint8_t>& bytes,
                 std::int64_t file_size) {
  const auto limit = std::min<std::uint64_t>(bytes.size(), static_cast<std::uint64_t>(
                                                               std::max<std::int64_t>(file_size, 0)));
  bool before = true;
  bool after = true;
  for (const JournalRange& range : journal.ranges) {
    if (range.offset < 0 || range.after.size() != range.before.size() ||
        static_cast<std::uint64_t>(range.offset) > limit ||
        range.before.size() > limit - static_cast<std::uint64_t>(range.offset)) {
      return JournalFit::kOutside;
    }
  }
  for (const JournalRange& range : journal.ranges) {
    const std::uint8_t* const held = bytes.data() + range.offset;
    for (std::size_t k = 0; k < range.before.size(); ++k) {
      const bool was = held[k] == range.before[k];
      const bool is = held[k] == range.after[k];
      if (!was && !is) return JournalFit::kOther;
      before = before && was;
      after = after && is;
    }
  }
  if (before) return JournalFit::kBefore;
  return after ? JournalFit::kAfter : JournalFit::kPartly;
}

std::string JournalNameOf(const std::string& data_file_name) {
  return file_system::ResolvedName(data_file_name) + ".journal";
}

namespace {

std::string WhatLies(file_system::NameHolds holds) {
  switch (holds) {
    case file_system::NameHolds::kFolder:
      return "a folder";
    case file_system::NameHolds::kLink:
      return "a symbolic link";
    case file_system::NameHolds::kFifo:
      return "a FIFO";
    case file_system::NameHolds::kSocket:
      return "a socket";
    case file_system::NameHolds::kDevice:
      return "a device";
    case file_system::NameHolds::kNothing:
    case file_system::NameHolds::kRegularFile:
    case file_system::NameHolds::kOther:
      break;
  }
  return "not a regular file";
}

// NAME.partial (as earlier runs named them), or NAME.RANDOM.partial as
// NewFile makes them: twelve letters and digits. Nothing else, so that the
// new files of a run on another file (x.910.bak.910) are never taken.
bool HasPartialName(const std::string& name, const std::string& stem) {
  constexpr std::string_view kEnding = ".partial";
  if (name.size() < stem.size() + kEnding.size() || name.compare(0, stem.size(), stem) != 0) {
    return false;
  }
  const std::string_view middle =
      std::string_view(name).substr(stem.size(), name.size() - stem.size() - kEnding.size());
  if (middle.empty()) return true;
  return middle.size() == 13 && middle[0] == '.' &&
         middle.substr(1).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") ==
             std::string_view::npos;
}

// The names, other than the journal's own, that a killed run's link left
// on the journal: its partial names, which it had before it was moved into
// place. Removed when `remove`; how many there are.
std::uint64_t OwnSecondNames(const std::string& journal_name, const file_system::NameLook& journal,
                             FileHandle data_file, bool remove) {
  std::uint64_t count = 0;
  for (const std::string& name : file_system::NamesLike(journal_name, ".partial")) {
    if (!HasPartialName(name, journal_name)) continue;
    file_system::NameLook look;
    if (file_system::LookAt(name, data_file, look) == 0 &&
        look.holds == file_system::NameHolds::kRegularFile && look.volume == journal.volume &&
        look.number == journal.number) {
      ++count;
      if (remove) file_system::Remove(name);
    }
  }
  return count;
}

}  // namespace

FoundJournal FindJournal(FileCalls& calls, const std::string& journal_name, FileHandle data_file,
                         std::int64_t reach, bool to_change, bool must_write) {
  FoundJournal found;
  file_system::NameLook look;
  if (const int error = file_system::LookAt(journal_name, data_file, look)) {
    found.found = JournalFound::kUnreadable;
    found.error = error;
    return found;
  }
  if (look.holds == file_system::NameHolds::kNothing) return found;
  found.owner = look.owner;
  found.owned_by_runner = look.owned_by_runner;
  if (look.holds != file_system::NameHolds::kRegularFile) {
    found.found = JournalFound::kInTheWay;
    found.why = WhatLies(look.holds);
    return found;
  }
  // A run killed between the link and the removal of the partial name
  // (where no rename refuses to replace) left the journal a second name of
  // its own: a run that changes the file removes it, a listing discounts
  // it, so that both judge the journal alike.
  std::uint64_t discounted = 0;
  if (look.links > 1 && look.owner_trusted) {
    const std::uint64_t own = OwnSecondNames(journal_name, look, data_file, to_change);
    if (to_change && own > 0) {
      if (const int error = file_system::LookAt(journal_name, data_file, look)) {
        found.found = JournalFound::kUnreadable;
        found.error = error;
        return found;
      }
      if (look.holds == file_system::NameHolds::kNothing) return FoundJournal{};
      if (look.holds != file_system::NameHolds::kRegularFile) {
        found.found = JournalFound::kInTheWay;
        found.why = WhatLies(look.holds);
        return found;
      }
    } else {
      discounted = std::min(own, look.links - 1);
      look.links -= discounted;
    }
  }
  found.found = JournalFound::kNotTrusted;
  if (!look.owner_trusted) {
    found.why = "it belongs to " + look.owner +
                ", who is neither you, the owner of the file nor an administrator";
    return found;
  }
  if (look.others_may_write) {
    found.why = "users other than its owner may write it";
    return found;
  }
  if (look.links != 1) {
    found.why = "it has " + std::to_string(look.links) + " names (hard links)";
    return found;
  }
  // Only a regular file that was looked at is opened, and only that one.
  const FileHandle file = file_system::OpenToRead(journal_name, to_change);
  if (file == kNoFile) {
    const int error = LastSystemError();
    if (must_write && file_system::AccessDenied(error)) {
      found.why = "you cannot both read and write it";
      return found;
    }
    found.found = JournalFound::kUnreadable;
    found.error = error;
    return found;
  }
  if (must_write && !to_change && !file_system::MayWrite(journal_name)) {
    file_system::Close(file);
    found.why = "you cannot both read and write it";
    return found;
  }
  FileIdentity identity;
  std::vector<std::uint8_t> bytes;
  if (!file_system::IdentityOf(file, identity)) {
    found.found = JournalFound::kUnreadable;
    found.error = LastSystemError();
  } else if (identity.volume != look.volume || identity.number != look.number ||
             identity.links != look.links + discounted) {
    found.why = "it was replaced while it was being looked at";
  } else {
    // Read no further than the longest journal the file could have: a
    // longer file is no journal of this file, whatever it holds.
    const std::int64_t largest = LargestJournalFor(reach);
    bytes.resize(static_cast<std::size_t>(
        std::min(std::max<std::int64_t>(identity.size, 0), largest + 1)));
    const std::int64_t got = ReadFully(calls, file, bytes.data(), bytes.size(), 0);
    if (got < 0) {
      found.found = JournalFound::kUnreadable;
      found.error = LastSystemError();
    } else {
      bytes.resize(static_cast<std::size_t>(got));
      JournalState state = DecodeJournal(bytes, found.journal);
      if (got > largest && state != JournalState::kNotOurs) state = JournalState::kDamaged;
      switch (state) {
        case JournalState::kJournal:
          found.found = JournalFound::kJournal;
          break;
        case JournalState::kSpent:
          found.found = JournalFound::kNone;
          break;
        case JournalState::kNotOurs:
          found.found = JournalFound::kInTheWay;
          found.why = "not a journal of rfretune";
          break;
        case JournalState::kDamaged:
          found.found = JournalFound::kDamaged;
          break;
      }
    }
  }
  file_system::Close(file);
  // A spent journal of ours goes; it stands for nothing.
  if (found.found == JournalFound::kNone && to_change) file_system::Remove(journal_name);
  return found;
}

void RemoveLeftovers(const std::vector<std::string>& stems) {
  for (const std::string& stem : stems) {
    for (const std::string& name : file_system::NamesLike(stem, ".partial")) {
      if (!HasPartialName(name, stem)) continue;
      file_system::NameLook look;
      if (file_system::LookAt(name, kNoFile, look) == 0 &&
          look.holds == file_system::NameHolds::kRegularFile && look.links == 1 &&
          look.owned_by_runner) {
        file_system::Remove(name);
      }
    }
  }
}

int WriteJournal(FileCalls& calls, const std::string& journal_name, FileHandle data_file,
                 const std::vector<std::uint8_t>& bytes, std::string& warning) {
  NewFile file(calls, journal_name);
  if (const int error = file.Create()) return error;
  if (WriteFully(calls, file.Handle(), bytes.data(), bytes.size(), 0) !=
      static_cast<std::int64_t>(bytes.size())) {
    return LastSystemError();
  }
  // Never writable by anyone the data file's owner would not trust with
  // the file's bytes.
  if (const int error = file_system::CopyPermissions(data_file, file.Handle(), 0755)) return error;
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
      // that never began, nor come back whole after a power cut.
      RetireJournal(calls, journal_name);
      return error;
  }
  return 0;
}

int RetireJournal(FileCalls& calls, const std::string& journal_name) {
  const FileHandle file = file_system::OpenToRead(journal_name, true);
  if (file == kNoFile) return LastSystemError();
  const std::vector<std::uint8_t> spent = SpentJournalHeader();
  int error = 0;
  if (WriteFully(calls, file, spent.data(), spent.size(), 0) !=
      static_cast<std::int64_t>(spent.size())) {
    error = LastSystemError();
  } else if (calls.Sync(file) != 0) {
    error = LastSystemError();
  }
  file_system::Close(file);
  if (error != 0) return error;
  file_system::Remove(journal_name);
  // The spent header alone keeps a journal that comes back from standing
  // for anything, where its folder cannot be synced or its sync fails.
  SyncFolderOf(journal_name, calls, error);
  return 0;
}

}  // namespace rfretune
