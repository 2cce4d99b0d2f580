// Spotedit for TK-941 files: the family's hooks of the shared frame.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_EDITOR_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_EDITOR_H_

#include <optional>

#include "formats/core/spotedit_frame.h"
#include "io/console.h"
#include "io/data_file.h"

namespace rfretune {

// Runs the editor over the open file until the user gives system 0, or the
// input ends at the group question. Every accepted frequency is written and
// flushed to the file before the next screen, and adds 1 to `change_count`.
// Returns the error of a flush that failed; the editor stops there.
// A store that also changed another system's header (systems that overlap
// in the file) is told to `notice`, outside the dialogue.
std::optional<FileError> Kpg25dSpotedit(Console& console, DataFile& file, float& change_count,
                                        SpoteditNotice notice = {});

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_EDITOR_H_
