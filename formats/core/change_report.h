// The closing line of a run that counts its changes: the TK-941 batch, the
// .DAT batch and every Spotedit session end with it.
#ifndef RFRETUNE_FORMATS_CORE_CHANGE_REPORT_H_
#define RFRETUNE_FORMATS_CORE_CHANGE_REPORT_H_

#include <string_view>

#include "io/console.h"

namespace rfretune {

inline constexpr std::string_view kReportFirst = "Processing Complete.";
inline constexpr std::string_view kReportSecond = " Change(s) made.";

// The first text, the count, then the second text and the line's end.
void PrintChangeReport(Console& console, float change_count, std::string_view first = kReportFirst,
                       std::string_view second = kReportSecond);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_CHANGE_REPORT_H_
