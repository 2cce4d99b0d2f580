// The journal of a change to a data file: written whole and made durable
// beside the file before the file's first byte changes, removed once the
// change is durable in the file. A journal found by a later run means the
// change was cut short (the run was killed, the power failed); that run
// finishes it from the journal, so that the file never stays half changed.
//
// The journal is NAME.journal beside the file the name resolves to, so
// that every name of one file finds the same journal. It holds the file's
// identity and size, the name of the backup saved before the change, every
// changed range with its bytes before and after, and a checksum over all
// of it. It is written as NAME.journal.partial and renamed when whole.
#ifndef RFRETUNE_IO_JOURNAL_H_
#define RFRETUNE_IO_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "io/file_calls.h"

namespace rfretune {

struct JournalRange {
  std::int64_t offset = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;  // as long as `before`
};

struct Journal {
  std::uint64_t volume = 0;  // the data file's identity, as FileIdentity has it
  std::uint64_t number = 0;
  std::int64_t size = 0;
  std::string backup;  // empty when no backup was saved
  std::vector<JournalRange> ranges;
};

// Builds a journal's bytes range by range, for a writer that would rather
// not hold its ranges as a Journal first.
class JournalEncoder {
 public:
  JournalEncoder(std::uint64_t volume, std::uint64_t number, std::int64_t size,
                 const std::string& backup);
  // Makes room for ranges of up to `bytes` changed bytes in all, `count`
  // ranges at most, so that adding them moves nothing.
  void Reserve(std::size_t bytes, std::size_t count);
  // `before` and `after` are `length` bytes each.
  void Add(std::int64_t offset, const std::uint8_t* before, const std::uint8_t* after,
           std::size_t length);
  // The whole journal, its checksum last; the encoder is spent.
  std::vector<std::uint8_t> Finish();

 private:
  std::vector<std::uint8_t> out_;
  std::size_t count_at_ = 0;  // where the number of ranges goes
  std::uint64_t count_ = 0;
};

std::vector<std::uint8_t> EncodeJournal(const Journal& journal);

enum class JournalState {
  kJournal,  // one of ours, whole
  kNotOurs,  // some other file under the journal's name
  kDamaged,  // ours, but cut or changed: its checksum does not hold
};
JournalState DecodeJournal(const std::vector<std::uint8_t>& bytes, Journal& journal);

// Where the journal of the data file of that name lives, and its name
// while it is being written.
std::string JournalNameOf(const std::string& data_file_name);
std::string PartialJournalNameOf(const std::string& journal_name);

// What was found under the journal's name.
enum class JournalFound { kNone, kJournal, kNotOurs, kDamaged, kUnreadable };
JournalFound FindJournal(FileCalls& calls, const std::string& journal_name, Journal& journal,
                         int& error);

// Writes the journal's bytes whole under its partial name, makes it durable, gives
// it its name and syncs its folder. 0 or the reason; a folder that cannot
// be synced is no failure, but leaves a warning.
int WriteJournal(FileCalls& calls, const std::string& journal_name,
                 const std::vector<std::uint8_t>& journal, std::string& warning);

}  // namespace rfretune

#endif  // RFRETUNE_IO_JOURNAL_H_
