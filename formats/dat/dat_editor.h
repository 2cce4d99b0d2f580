// The .DAT files' Spotedit editor, in the variant the file's signature
// names.
#ifndef RFRETUNE_FORMATS_DAT_DAT_EDITOR_H_
#define RFRETUNE_FORMATS_DAT_DAT_EDITOR_H_

#include "formats/core/spotedit_frame.h"

namespace rfretune {

bool DatSpotedit(WorkContext& context);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_EDITOR_H_
