/*
 * Prints a run's closing line, either the fixed "Process Complete" or the form's two texts around
 * the change count.
 */
#include "formats/core/change_report.h"

namespace rfretune {

void PrintReport(Console& console, const ReportForm& form, float change_count) {
  if (form.kind == ReportForm::Kind::kProcessComplete) {
    console.PrintLine("Process Complete");
    return;
  }
  console.PrintText(form.first);
  console.PrintNumber(change_count);
  console.PrintLine(form.second);
}

}  // namespace rfretune
