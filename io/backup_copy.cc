#include "io/backup_copy.h"

#include <algorithm>
#include <vector>

#include "io/durable_file.h"
#include "io/file_error.h"
#include "io/file_system.h"
#include "io/number_text.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

// Backups are NAME.bak, then NAME.1.bak up to this number.
constexpr int kLastBackupNumber = 9999;

// The copy goes through a buffer of at most this many bytes.
constexpr std::int64_t kBufferSize = 1024 * 1024;

std::string BackupName(const std::string& name, int number) {
  return number == 0 ? name + ".bak" : name + "." + std::to_string(number) + ".bak";
}

// One copy of one file, from the file as it is on the disk.
class Copier {
 public:
  Copier(FileCalls& calls, FileHandle file, std::int64_t size, const CopyProgress& progress)
      : calls_(calls), file_(file), size_(size), progress_(progress) {}

  // Only the stretches that hold data are copied, so that a hole stays a
  // hole and costs neither time nor room; the size is set last, for a file
  // that ends in a hole.
  int CopyTo(FileHandle copy) {
    buffer_.resize(static_cast<std::size_t>(std::min(kBufferSize, size_)));
    for (std::int64_t at = 0; at < size_;) {
      std::int64_t start = 0;
      std::int64_t end = 0;
      if (const int error = file_system::NextData(file_, at, size_, start, end)) return error;
      if (const int error = CopyStretch(copy, start, end)) return error;
      at = end;
      Tell(at);
    }
    // A file shortened meanwhile would leave its lost end a hole in the copy.
    FileIdentity now;
    if (!file_system::IdentityOf(file_, now)) return LastSystemError();
    if (now.size < size_) return IoFailureError();
    return file_system::SetSize(copy, size_);
  }

 private:
  int CopyStretch(FileHandle copy, std::int64_t start, std::int64_t end) {
    for (std::int64_t at = start; at < end;) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size()), end - at));
      const std::int64_t got = ReadFully(calls_, file_, buffer_.data(), count, at);
      if (got < 0) return LastSystemError();
      // The file ends early: it was shortened while being copied.
      if (got < static_cast<std::int64_t>(count)) return IoFailureError();
      if (WriteFully(calls_, copy, buffer_.data(), count, at) != got) return LastSystemError();
      at += got;
      Tell(at);
    }
    return 0;
  }

  void Tell(std::int64_t done) const {
    if (progress_) progress_(done, size_);
  }

  FileCalls& calls_;
  FileHandle file_;
  std::int64_t size_;
  const CopyProgress& progress_;
  std::vector<std::uint8_t> buffer_;
};

// The first free name, NAME.bak then NAME.N.bak; never one that is taken.
std::optional<std::string> NameBackup(NewFile& copy, const std::string& name, std::string& reason) {
  for (int number = 0; number <= kLastBackupNumber; ++number) {
    const std::string backup = BackupName(name, number);
    const int error = copy.Place(backup);
    if (error == 0) return backup;
    if (!file_system::NameTaken(error)) {
      // Such as a file system that can neither link nor rename without
      // replacing: the copy is never given a name by a call that could
      // replace another file.
      reason = "the copy could not be given the name " + PrintableText(backup) +
               " without risk to a file of that name: " + SystemErrorText(error);
      return std::nullopt;
    }
  }
  reason = "every name from " + PrintableText(BackupName(name, 0)) + " to " +
           PrintableText(BackupName(name, kLastBackupNumber)) + " is taken";
  return std::nullopt;
}

// The copy's name is durable only once its folder is. A folder that cannot
// be synced at all only warns; one whose sync fails takes the copy away.
bool SyncBackupFolder(FileCalls& calls, const std::string& saved_as, const CopyNotice& notice,
                      std::string& reason) {
  int error = 0;
  switch (SyncFolderOf(saved_as, calls, error)) {
    case FolderSync::kDone:
      return true;
    case FolderSync::kUnsupported:
      if (notice) notice("Warning: " + FolderSyncWarning(saved_as, error, "backup"));
      return true;
    case FolderSync::kFailed:
      break;
  }
  file_system::Remove(saved_as);
  reason = "the folder " + PrintableText(file_system::FolderOf(saved_as)) +
           " could not be synced: " + SystemErrorText(error);
  return false;
}

}  // namespace

std::optional<std::string> SaveBackupCopy(FileCalls& calls, FileHandle file,
                                          const std::string& name, std::int64_t size,
                                          const CopyProgress& progress, const CopyNotice& notice,
                                          std::string& reason) {
  NewFile copy(calls, name + ".bak");
  int error = copy.Create();
  if (error == 0) error = Copier(calls, file, size, progress).CopyTo(copy.Handle());
  if (error == 0) error = file_system::CopyPermissions(file, copy.Handle());
  if (error == 0) error = copy.Finish();
  if (error != 0) {
    reason = SystemErrorText(error);
    return std::nullopt;
  }
  std::optional<std::string> saved_as = NameBackup(copy, name, reason);
  if (!saved_as || !SyncBackupFolder(calls, *saved_as, notice, reason)) return std::nullopt;
  return saved_as;
}

}  // namespace rfretune
