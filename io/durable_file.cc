/*
 * Whole-span reads and writes that ride over interrupted and short calls, folder-sync results and
 * their warnings, and NewFile. NewFile makes a randomly named STEM.RANDOM.partial file and
 * registers it for removal on an ending signal. Calls go in order: Create, write through Handle,
 * Finish to sync and close, then Place to rename without replacing. The destructor discards
 * whatever was never placed.
 */
#include "io/durable_file.h"

#include <random>
#include <utility>

#include "io/file_system.h"
#include "io/number_text.h"
#include "io/system_error.h"

namespace rfretune {

std::int64_t ReadFully(FileCalls& calls, FileHandle file, void* buffer, std::size_t count,
                       std::int64_t offset) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t got = calls.ReadAt(file, bytes + done, count - done,
                                          offset + static_cast<std::int64_t>(done));
    // An interrupted read is retried at the same offset. A read of 0 means end of file, so a file
    // ending 4 bytes into a 10-byte request returns 4.
    if (got < 0 && file_system::Interrupted(LastSystemError())) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t WriteFully(FileCalls& calls, FileHandle file, const void* buffer,
                        std::size_t count, std::int64_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t put = calls.WriteAt(file, bytes + done, count - done,
                                           offset + static_cast<std::int64_t>(done));
    if (put < 0 && file_system::Interrupted(LastSystemError())) continue;
    // A write that fails stops the loop, and the count so far is returned; callers compare it with
    // `count` to detect failure.
    if (put <= 0) {
      // A write that puts nothing and says nothing is a failing disk.
      if (put == 0) SetLastSystemError(IoFailureError());
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return static_cast<std::int64_t>(done);
}

FolderSync SyncFolderOf(const std::string& name, FileCalls& calls, int& error) {
  error = file_system::SyncNameOf(name, calls);
  if (error == 0) return FolderSync::kDone;
  // An unsupported folder sync is kept apart from a real failure, so callers can merely warn.
  return file_system::FolderSyncUnsupported(error) ? FolderSync::kUnsupported
                                                   : FolderSync::kFailed;
}

std::string FolderSyncWarning(const std::string& name, int error, const std::string& what) {
  return "the folder " + PrintableText(file_system::FolderOf(name)) +
         " could not be synced: " + SystemErrorText(error) + "; the " + what +
         "'s name may not survive a power cut";
}

NewFile::NewFile(FileCalls& calls, std::string stem) : calls_(calls), stem_(std::move(stem)) {}

NewFile::~NewFile() { Discard(); }

int NewFile::Create() {
  std::random_device source;
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // A name someone else made first is passed over; a few tries find a
  // free one unless somebody is making them as fast as they are tried.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string random(12, 'a');
    // Each of the 12 characters is drawn from the 36 letters and digits.
    for (char& letter : random) letter = kLetters[source() % (sizeof kLetters - 1)];
    temporary_ = stem_ + "." + random + ".partial";
    bool taken = false;
    // Made and registered with the ending signals held, so that no signal
    // finds it made but not yet to be removed.
    EndingSignalsHeld held;
    file_ = file_system::CreateNew(temporary_, taken);
    if (file_ != kNoFile) {
      exists_ = true;
      removal_.emplace(temporary_);
      return 0;
    }
    // Only a taken name earns another try; any other failure returns at once, and after 64 taken
    // names the last error is returned.
    if (!taken) return LastSystemError();
  }
  return LastSystemError();
}

int NewFile::Finish() {
  int error = 0;
  if (calls_.Sync(file_) != 0) error = LastSystemError();
  // The file is closed even when the sync failed, and the sync's error is the one reported.
  if (!file_system::Close(file_) && error == 0) error = LastSystemError();
  file_ = kNoFile;
  return error;
}

int NewFile::Place(const std::string& name) {
  const int error = file_system::PlaceWithoutReplacing(temporary_, name);
  if (error == 0) {
    // The removal is dropped only on success, so a failed Place still leaves the temporary for
    // Discard.
    exists_ = false;
    removal_.reset();
  }
  return error;
}

void NewFile::Discard() {
  if (file_ != kNoFile) file_system::Close(file_);
  file_ = kNoFile;
  // After a successful Place exists_ is false, so the placed file is never removed here; a second
  // Discard does nothing.
  if (exists_) file_system::Remove(temporary_);
  exists_ = false;
  removal_.reset();
}

}  // namespace rfretune
