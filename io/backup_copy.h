// The backup of a data file: its bytes, as they are on the disk before a
// run changes them, saved in a new file beside it.
#ifndef RFRETUNE_IO_BACKUP_COPY_H_
#define RFRETUNE_IO_BACKUP_COPY_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "io/file_calls.h"

namespace rfretune {

// Hears how far the copy has come, `done` of `total` bytes, as it goes on;
// whether and how to show it is the caller's choice.
using CopyProgress = std::function<void(std::int64_t done, std::int64_t total)>;
// Hears what the user should know but that stops nothing.
using CopyNotice = std::function<void(const std::string&)>;

// Saves the `size` bytes of the open file `file`, named `name`, in a new
// file beside it, NAME.bak or the first free NAME.N.bak, never over an
// existing file, durable (the copy and its folder synced) before it
// returns. The whole file is copied, its holes kept as holes. The copy is
// the file owner's, with the file's permission bits but never setuid,
// setgid or sticky (file_system::CopyPermissions). It is written under a
// partial name (NewFile) and named only once whole, so no file under a
// backup's name is ever cut short. On failure nothing of the copy is left.
// Returns the copy's name, or sets the reason it could not be made.
std::optional<std::string> SaveBackupCopy(FileCalls& calls, FileHandle file,
                                          const std::string& name, std::int64_t size,
                                          const CopyProgress& progress, const CopyNotice& notice,
                                          std::string& reason);

}  // namespace rfretune

#endif  // RFRETUNE_IO_BACKUP_COPY_H_
