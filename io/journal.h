// The journal of a change to a data file: written whole and made durable
// beside the file before the file's first byte changes, removed once the
// change is durable in the file. A journal found by a later run means the
// change was cut short (the run was killed, the power failed); that run
// finishes it from the journal, so that the file never stays half changed.
//
// The journal is NAME.journal beside the file the name resolves to, so
// that every name of one file finds the same journal (a file with more
// than one hard link is never changed). It holds the file's identity and
// size, the full name of the backup saved before the change, every
// changed range with its bytes before and after, and a checksum over all
// of it. It is written under a partial name of its own
// (NAME.journal.RANDOM.partial, which nobody can take first) and moved to
// its name, never over another file, when whole.
//
// A journal is believed only when it is provably ours: a regular file
// with one name, owned by the running user, the data file's owner or the
// administrator, and writable by its owner alone. Once it is whole the
// change is decided: the next run that changes the file finishes it,
// whether or not a byte of the file was written yet. When the change is
// durable in the file the journal is first made spent (its header
// overwritten and synced), then removed, so that a removal a power cut
// undoes brings back no change to finish.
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
  friend bool operator==(const JournalRange&, const JournalRange&) = default;
};

struct Journal {
  std::uint64_t volume = 0;  // the data file's identity, as FileIdentity has it
  std::uint64_t number = 0;
  std::int64_t size = 0;
  // Empty when no backup was saved. Its full name; in journals of the
  // first layout, the name as the run that saved it was given it.
  std::string backup;
  std::vector<JournalRange> ranges;
  int layout = 2;  // 1 for journals of the earlier layout, read but never written
  friend bool operator==(const Journal&, const Journal&) = default;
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
  kSpent,    // ours, and its change is done: nothing to finish
};
JournalState DecodeJournal(const std::vector<std::uint8_t>& bytes, Journal& journal);

// The bytes that overwrite a journal's header once its change is durable.
std::vector<std::uint8_t> SpentJournalHeader();

// The most bytes a journal of a change within the first `reach` bytes of a
// file can hold; a longer file under the journal's name is none of ours.
std::int64_t LargestJournalFor(std::int64_t reach);

// How the journal's ranges stand in the file's bytes, which the file read
// from its start.
enum class JournalFit {
  kBefore,       // every range holds its bytes before: nothing was written
  kPartly,       // each byte is as before or as after: cut short
  kAfter,        // every range holds its bytes after: written whole
  kOther,        // some byte is neither: the file was changed since
  kOutside,      // a range lies outside the file or the bytes read
};
JournalFit FitOf(const Journal& journal, const std::vector<std::uint8_t>& bytes,
                 std::int64_t file_size);

// Where the journal of the data file of that name lives.
std::string JournalNameOf(const std::string& data_file_name);

// What was found under the journal's name.
enum class JournalFound {
  kNone,        // nothing, or a spent journal of ours
  kJournal,     // a whole journal of ours
  kInTheWay,    // something that is no journal of ours: a folder, a FIFO, other bytes
  kNotTrusted,  // a journal someone else could have written, or that cannot be used
  kDamaged,     // ours, but cut, changed or too long for the file
  kUnreadable,  // it could not be looked at or read
};
struct FoundJournal {
  JournalFound found = JournalFound::kNone;
  Journal journal;    // kJournal
  std::string owner;  // who owns what lies under the journal's name
  bool owned_by_runner = true;
  std::string why;    // kInTheWay and kNotTrusted: why it is not used
  int error = 0;      // kUnreadable: the reason
};
// Looks for the journal of the open data file, a change to whose first
// `reach` bytes it may keep, without following a link and without opening
// anything but a regular file. `to_change`: the run is to change the file,
// and a second name of the journal that is its own partial name left by a
// killed run is removed first. `must_write`: the journal must be writable
// by the running user as well as readable, as it must for a run that
// changes the file, and for a listing by a user who could: a journal such
// a run cannot finish is not shown as finished either.
FoundJournal FindJournal(FileCalls& calls, const std::string& journal_name, FileHandle data_file,
                         std::int64_t reach, bool to_change, bool must_write);

// Removes what killed runs left of their new files beside the data file:
// NAME.RANDOM.partial and NAME.partial for each stem given (NAME.bak,
// NAME.journal), and only regular files with one name that belong to the
// running user; anything else under such a name is left alone and ignored.
void RemoveLeftovers(const std::vector<std::string>& stems);

// Writes the journal's bytes whole under a partial name of its own, makes
// it durable, gives it the data file's owner and group and the data file's
// permission bits without the group's and others' write, moves it to its
// name, never over another file, and syncs its folder. 0 or the reason; a
// folder that cannot be synced is no failure, but leaves a warning.
int WriteJournal(FileCalls& calls, const std::string& journal_name, FileHandle data_file,
                 const std::vector<std::uint8_t>& journal, std::string& warning);

// Once the journal's change is durable in the file: overwrites the
// journal's header with the spent one and syncs it, then removes it and
// syncs its folder. 0 or the reason; a failure leaves the journal whole or
// spent, and either is safe.
int RetireJournal(FileCalls& calls, const std::string& journal_name);

}  // namespace rfretune

#endif  // RFRETUNE_IO_JOURNAL_H_
