// The closing line of a run: "Process Complete", or, for a run that counts
// its changes (the TK-941 batch, the .DAT batch and every Spotedit
// session), its count between two texts.
#ifndef RFRETUNE_FORMATS_CORE_CHANGE_REPORT_H_
#define RFRETUNE_FORMATS_CORE_CHANGE_REPORT_H_

#include <string_view>

#include "io/console.h"

namespace rfretune {

inline constexpr std::string_view kReportFirst = "Processing Complete.";
inline constexpr std::string_view kReportSecond = " Change(s) made.";

struct ReportForm {
  enum class Kind { kProcessComplete, kChangeCount };
  Kind kind = Kind::kProcessComplete;
  std::string_view first = kReportFirst;
  std::string_view second = kReportSecond;
};

inline constexpr ReportForm kProcessComplete{};
inline constexpr ReportForm kChangeCountReport{ReportForm::Kind::kChangeCount};

// "Process Complete", or the first text, the count, then the second text
// and the line's end.
void PrintReport(Console& console, const ReportForm& form, float change_count);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_CHANGE_REPORT_H_
