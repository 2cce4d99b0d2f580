// The radio data file, rewritten in place byte by byte.
//
// The file is read whole when it is opened (up to a window of 1 MiB, more
// than any layout reaches) and changed bytes are kept in memory until Flush,
// which writes them back with one call and makes them durable. A data file
// never changes its length: reads outside the file give 0, writes outside
// it are dropped, and a missing file is never created.
//
// While it is open the file is locked against other runs, and every write
// first checks that the name still leads to the file that was read and that
// nobody else has changed it since, so that bytes are only ever written
// over the bytes they were worked out from.
//
// Every write goes through a journal (io/journal.h): the changed ranges,
// before and after, are made durable beside the file first, so that a run
// killed in the middle of a write leaves a change that the next run
// finishes, never a file that is half one thing and half the other.
#ifndef RFRETUNE_IO_DATA_FILE_H_
#define RFRETUNE_IO_DATA_FILE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/file_calls.h"
#include "io/journal.h"

namespace rfretune {

class NewFile;

enum class FileErrorKind {
  kNotFound,     // no file of that name in an existing folder
  kCannotOpen,   // a folder, a special file, no permission, a missing folder...
  kCannotWrite,  // exists and reads, but cannot be written: refused untouched
  kInUse,        // another run holds the file
  kCannotRead,   // a read inside the file failed: nothing was written
  kChanged,      // replaced, shortened or changed by another program: not written
  kWriteFailed,  // a write or the sync failed: the file may be partly written
  kNotWritten,   // the step before the first write refused: nothing was written
  kJournalInTheWay,     // a file that is no journal of ours has the journal's name
  kJournalDoesNotMatch, // an interrupted change's journal does not fit the file
  kJournalUnreadable,   // the journal of an interrupted change cannot be read
  kJournalNotCreated,   // the journal could not be written: nothing was written
  kJournalNotTrusted,   // a journal another user could have written, or one that
                        // cannot be both read and written: refused untouched
  kSeveralNames,        // the file has more than one name: refused untouched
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

// How a data file is opened: to be changed, or only to be read for a
// listing or a preview. A preview's writes stay in memory and are
// collected as changes; nothing reaches the disk.
enum class DataFileAccess { kReadWrite, kReadOnly };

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

// Bytes a preview would change: offset -> (value before, value after).
using ByteChanges = std::map<std::int64_t, std::pair<std::uint8_t, std::uint8_t>>;

class DataFile {
 public:
  // Runs once, just before the first changed byte reaches the file; an
  // error it returns stops the write and leaves the file as it was.
  using BeforeFirstWrite = std::function<std::optional<FileError>()>;
  // Hears what the user should know but that stops nothing: an interrupted
  // change finished, a folder that could not be synced.
  using Notice = std::function<void(const std::string&)>;
  // Hears how far the backup's copy has come, `done` of `total` bytes, as
  // it goes on; whether and how to show it is the caller's choice.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  explicit DataFile(FileCalls& calls = SystemFileCalls(),
                    DataFileAccess access = DataFileAccess::kReadWrite)
      : calls_(calls), access_(access) {}
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  // Closes the file. Bytes not yet flushed are dropped: only Flush and
  // Close write, so that a run cut short by an error leaves no half-done
  // changes behind.
  ~DataFile();

  void SetBeforeFirstWrite(BeforeFirstWrite hook) { before_first_write_ = std::move(hook); }
  void SetNotice(Notice notice) { notice_ = std::move(notice); }
  void SetBackupProgress(Progress progress) { backup_progress_ = std::move(progress); }

  // Opens an existing regular file and reads it. For reading and writing, a
  // file that can only be read is refused, so that nothing is ever counted
  // as changed that cannot reach the file, and the file is locked against
  // every other run; read only, it is locked against runs that write.
  //
  // A journal left by an interrupted change is dealt with first: for
  // reading and writing, the change is finished in the file; read only, the
  // file is read as the finished change will leave it. A journal that is
  // not provably ours, or does not fit the file, refuses the open for
  // reading and writing and is kept; read only, it is named in a warning
  // and the file is read as it is. A file with more than one name is
  // refused for reading and writing, and named in a warning read only.
  std::optional<FileError> Open(const std::string& name);
  bool IsOpen() const { return file_ != kNoFile; }

  std::int64_t Size() const { return size_; }
  // True when every byte of [offset, offset + count) lies inside the file.
  bool Contains(std::int64_t offset, std::int64_t count = 1) const {
    return IsOpen() && offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
  }

  // The byte at the offset; 0 outside the file or when it is not open.
  // The window holds only bytes of the open file, so a byte in it costs a
  // comparison; the walks read every record's bytes this way.
  std::uint8_t ReadByte(std::int64_t offset) {
    const std::uint64_t at =
        static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(window_start_);
    if (at < window_.size() && IsOpen()) return window_[at];
    return ReadByteOutsideWindow(offset);
  }
  // Writes the low 8 bits of the value (so -1 writes 255 and 300 writes 44).
  // Dropped outside the file or when it is not open.
  void WriteByte(std::int64_t offset, int value);

  // Writes every changed byte and makes it durable before returning. After
  // a failure nothing more is written until the file is opened again.
  std::optional<FileError> Flush();
  // Flushes and closes. Does nothing when the file is not open.
  std::optional<FileError> Close();
  // Closes without writing what is not yet flushed.
  void Abandon();

  // True once a byte of the file has been changed on the disk by this run.
  bool Written() const { return written_; }

  // Read only: what the flushes so far would have changed. Kept after Close.
  const ByteChanges& Changes() const { return changes_; }

  // The file's bytes, up to the first 1 MiB (more than any layout reaches).
  std::vector<std::uint8_t> Bytes();

  // Saves the file's bytes as they are on the disk in a new file beside it,
  // NAME.bak or the first free NAME.N.bak, never over an existing file,
  // durable (the copy and its folder synced) before it returns. The whole
  // file is copied, its holes kept as holes. The copy is the file owner's,
  // with the file's permission bits but never setuid, setgid or sticky
  // (file_system::CopyPermissions). It is written as NAME.bak.partial and
  // named only once whole, so no file under a backup's name is ever cut
  // short. On failure nothing of the copy is left. Returns the copy's name,
  // or the reason it could not be made.
  std::optional<std::string> SaveBackup(std::string& reason);

 private:
  // Makes the window hold the bytes around `offset`, writing back what was
  // changed in the old one. False when that failed or the read failed.
  bool MoveWindow(std::int64_t offset);
  std::uint8_t ReadByteOutsideWindow(std::int64_t offset);
  std::optional<FileError> ReadWindow(std::int64_t start);
  std::optional<FileError> WriteBack();
  std::optional<FileError> CheckStillTheSame() const;
  void CollectChanges();
  std::optional<FileError> DealWithJournal();
  std::optional<FileError> FinishInterruptedChange(const Journal& journal);
  void Retire();
  std::optional<FileError> WriteThroughJournal();
  void Notify(const std::string& text) const;
  int CopyBytesTo(FileHandle copy) const;
  int CopyStretchTo(FileHandle copy, std::int64_t start, std::int64_t end,
                    std::vector<std::uint8_t>& buffer) const;
  std::optional<std::string> NameBackup(NewFile& copy, std::string& reason) const;
  bool SyncBackupFolder(const std::string& saved_as, std::string& reason) const;

  FileCalls& calls_;
  DataFileAccess access_;
  BeforeFirstWrite before_first_write_;
  bool before_first_write_done_ = false;
  Notice notice_;
  Progress backup_progress_;
  std::string name_;
  std::string journal_name_;
  std::string backup_name_;      // the backup this run saved, if any
  std::vector<JournalRange> pending_;  // read only: an interrupted change, as it will be
  FileHandle file_ = kNoFile;
  std::int64_t size_ = 0;
  FileIdentity identity_;
  std::int64_t window_start_ = 0;
  std::vector<std::uint8_t> window_;
  std::vector<std::uint8_t> original_;  // the window as it is on the disk
  ByteChanges changes_;
  std::size_t dirty_begin_ = 0;       // changed span within the window, empty
  std::size_t dirty_end_ = 0;         // when begin == end
  std::optional<FileError> failure_;  // a read or write that failed: no more writes
  bool written_ = false;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_DATA_FILE_H_
