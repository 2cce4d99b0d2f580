// The TK-941's Spotedit editor.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_EDITOR_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_EDITOR_H_

#include "formats/core/spotedit_frame.h"

namespace rfretune {

bool Kpg25dSpotedit(WorkContext& context);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_EDITOR_H_
