// The batch rules of the KPG25D family: how one group record's code and
// flags move into 902-928 MHz. Pure functions of the record's bytes; the
// batches walk the file's image and write what these return.
#ifndef RFRETUNE_FORMATS_KPG25D_KPG25D_RULES_H_
#define RFRETUNE_FORMATS_KPG25D_KPG25D_RULES_H_

#include <optional>

#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {

// Both take and give a record's code low byte, code high byte and flags;
// nothing when the record stays where it is.

// TK-941: moves 935.0125-939.9875 MHz down into 902-928 MHz.
std::optional<Kpg25dRecordBytes> ConvertTk941Record(const Kpg25dRecordBytes& bytes);

// TK-940: moves 851.0000-870.1875 MHz up. The flag byte keeps its value.
std::optional<Kpg25dRecordBytes> ConvertTk940Record(const Kpg25dRecordBytes& bytes);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_KPG25D_KPG25D_RULES_H_
