// The one place where a data file's bytes are read from the disk and
// written back.
//
// A session opens the file, reads the bytes its type can reach into an
// image, and hands the image out; every operation of the program works on
// an image of its own (io/byte_image.h). What the work changed comes back
// through Commit, which writes only the bytes that differ, through a
// journal, with one write and one sync. A data file never changes its
// length, and a missing file is never created.
//
// States, and the moves between them:
//
//   kClosed --Open--> kReading --> kOpen --Commit--> kWriting --> kOpen
//                         |                              |
//                         +--> kRefused                  +--> kError
//                         +--> kClosed (cannot open or read)
//   any state --Close/Abandon--> kClosed
//
//   kClosed   Nothing is held: before Open, after Close or Abandon, after an
//             Open that could not open or read the file.
//   kReading  Open holds the file and its lock: leftovers of killed runs are
//             removed, a journal of an interrupted change is judged and,
//             when believed, finished (read only: shown as it leaves the
//             file), and the bytes are read into the image.
//   kOpen     The image is what the file holds.
//   kWriting  Commit writes a change: the journal first, then the file.
//   kError    A commit failed: the file may be partly written, and the
//             journal, when it was made, keeps the change for the next run.
//   kRefused  Open refused the file untouched: a journal that is not
//             believed (another user's, one in the way, one that does not
//             fit the file), or a file with several names, when the session
//             is to change it.
//
// Invariants:
//   1. A session to look (SessionAccess::kLook) never writes a byte of the
//      file or its journal, and removes nothing.
//   2. In kOpen, Image() equals the file's first Image().Size() bytes on the
//      disk; bytes past the reach are never read into it and never written.
//      (A look at a file with a believed journal shows the file as the
//      journal's change leaves it.)
//   3. While the file is held (kReading to kError) it is locked: against
//      every other run for a change, against runs that change it for a
//      look.
//   4. A byte of the file is written only in kWriting, only when the file
//      is still the one that was read and nobody changed it since, and only
//      after a journal holding its value before and after is durable
//      beside the file.
//   5. kWriting ends in kOpen only once the file is synced; only then is the
//      journal retired (its header marked spent and synced, then removed and
//      its folder synced).
//   6. From kError nothing more is written; only Close and Abandon leave it.
//   7. kRefused, like kClosed, holds no file and no lock, and nothing was
//      written or removed.
#ifndef RFRETUNE_IO_FILE_SESSION_H_
#define RFRETUNE_IO_FILE_SESSION_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/backup_copy.h"
#include "io/byte_image.h"
#include "io/file_calls.h"
#include "io/file_error.h"
#include "io/journal.h"

namespace rfretune {

// How a file is opened: to be changed, or only to be looked at for a
// listing or a preview.
enum class SessionAccess { kChange, kLook };

enum class SessionState { kClosed, kReading, kOpen, kWriting, kError, kRefused };

class FileSession {
 public:
  // Hears what the user should know but that stops nothing: an interrupted
  // change finished, a journal not used by a look, a folder that could not
  // be synced.
  using Notice = std::function<void(const std::string&)>;

  // The most a session reads of a file: more than any layout reaches, and
  // a bound on memory when a mistaken huge file is named.
  static constexpr std::int64_t kReach = 1024 * 1024;

  FileSession(FileCalls& calls, SessionAccess access, Notice notice = {})
      : calls_(calls), access_(access), notice_(std::move(notice)) {}
  FileSession(const FileSession&) = delete;
  FileSession& operator=(const FileSession&) = delete;
  ~FileSession() { Abandon(); }

  // Opens an existing regular file, locks it and reads it into the image.
  // To change it, a file that can only be read is refused, so that nothing
  // is ever counted as changed that cannot reach the file.
  std::optional<FileError> Open(const std::string& name);

  SessionState State() const { return state_; }
  // The file's bytes as they are on the disk (see invariant 2); empty
  // unless kOpen.
  const ByteImage& Image() const { return image_; }

  // Whether the file is still the one that was read, unchanged since: the
  // first step of Commit, for a caller that has more to do before it.
  std::optional<FileError> CheckUnchanged() const;

  // Saves the file's bytes as they are on the disk in a backup beside it
  // (io/backup_copy.h), which the journals of later commits name. Returns
  // the backup's name, or sets the reason.
  std::optional<std::string> SaveBackup(const CopyProgress& progress, std::string& reason);

  // Writes every byte in which `after` differs from Image() and makes it
  // durable before returning; Image() is then `after`. Nothing is written
  // when nothing differs. After a failure the session is in kError.
  std::optional<FileError> Commit(const ByteImage& after);

  // True once a byte of the file has been changed on the disk by this
  // session.
  bool Written() const { return written_; }

  // Lets the file go. Fails only when the system reports a failure of the
  // close itself.
  std::optional<FileError> Close();
  // Lets the file go, whatever its state.
  void Abandon();

 private:
  std::optional<FileError> Read();
  std::optional<FileError> DealWithJournal();
  std::optional<FileError> FinishInterruptedChange(const Journal& journal);
  std::optional<FileError> WriteThroughJournal(const ByteImage& after);
  void Retire();
  void Notify(const std::string& text) const;
  std::optional<FileError> Fail(FileError error);

  FileCalls& calls_;
  SessionAccess access_;
  Notice notice_;
  SessionState state_ = SessionState::kClosed;
  std::string name_;
  std::string journal_name_;
  std::string backup_name_;  // the backup this session saved, if any
  FileHandle file_ = kNoFile;
  FileIdentity identity_;
  ByteImage image_;
  std::optional<FileError> failure_;  // kError's cause
  bool written_ = false;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_FILE_SESSION_H_
