#include "formats/core/change_report.h"

namespace rfretune {

void PrintChangeReport(Console& console, float change_count, std::string_view first,
                       std::string_view second) {
  console.PrintText(first);
  console.PrintNumber(change_count);
  console.PrintLine(second);
}

}  // namespace rfretune
