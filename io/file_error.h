// What can go wrong with a data file, as the session that reads and
// changes it reports it, and what tells one file apart from every other.
#ifndef RFRETUNE_IO_FILE_ERROR_H_
#define RFRETUNE_IO_FILE_ERROR_H_

#include <cstdint>
#include <string>

namespace rfretune {

enum class FileErrorKind {
  kNotFound,             // no file of that name in an existing folder
  kCannotOpen,           // a folder, a special file, no permission, a missing folder...
  kCannotWrite,          // exists and reads, but cannot be written: refused untouched
  kInUse,                // another run holds the file
  kCannotRead,           // a read inside the file failed: nothing was written
  kChanged,              // replaced, shortened or changed by another program: not written
  kWriteFailed,          // a write or the sync failed: the file may be partly written
  kNotWritten,           // the step before the first write refused: nothing was written
  kJournalInTheWay,      // a file that is no journal of ours has the journal's name
  kJournalDoesNotMatch,  // an interrupted change's journal does not fit the file
  kJournalUnreadable,    // the journal of an interrupted change cannot be read
  kJournalNotCreated,    // the journal could not be written: nothing was written
  kJournalNotTrusted,    // a journal another user could have written, or one that
                         // cannot be both read and written: refused untouched
  kSeveralNames,         // the file has more than one name: refused untouched
};

struct FileError {
  FileErrorKind kind;
  // The system's text, such as "Permission denied"; for kNotWritten the
  // whole message of the step that refused; for kJournalDoesNotMatch the
  // backup the journal names, if any, as it is to be shown; for
  // kJournalInTheWay and kJournalNotTrusted why the file under the
  // journal's name is not used; for kSeveralNames how many names the
  // file has.
  std::string reason;
  // The journal the error is about, or that keeps a change whose write
  // failed, for the next run to finish; empty when there is none.
  std::string journal = {};
  // Whose the file under the journal's name is, when it is not the
  // running user's; empty otherwise.
  std::string owner = {};
};

// Why the journal's name holds nothing a run can use, as the messages of
// kJournalInTheWay, kJournalNotTrusted, kJournalDoesNotMatch and
// kJournalUnreadable give it: "a FIFO, not a journal of rfretune", ...
std::string JournalRefusalReason(const FileError& error);
// What lies under the journal's name, for kJournalInTheWay: "not a
// journal of rfretune", "a FIFO, not a journal of rfretune", ...
std::string JournalInTheWayText(const FileError& error);

// What tells a file apart from every other, and tells when it has been
// changed: the volume (device) and the number of the file on it, its size,
// and the times of its last write and last change, in nanoseconds.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t number = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  // How many names (hard links) the file has.
  std::uint64_t links = 1;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_FILE_ERROR_H_
