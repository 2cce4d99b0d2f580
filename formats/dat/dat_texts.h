// What the .DAT run and editor print for each variant: its processing
// line, its Spotedit screens and its batch report.
#ifndef RFRETUNE_FORMATS_DAT_DAT_TEXTS_H_
#define RFRETUNE_FORMATS_DAT_DAT_TEXTS_H_

#include <string_view>

#include "formats/core/file_type.h"
#include "formats/core/spotedit_frame.h"
#include "formats/dat/dat_layout.h"

namespace rfretune {

struct DatVariantTexts {
  // The processing line and the batch's report.
  RunForm form;
  SpoteditScreens screens;
};

inline constexpr DatVariantTexts kKpg49dTexts{
    // "Chanage" is the word this report has always printed.
    .form = {"Processing data file for TK-x81 built using KPG49D..",
             {ReportForm::Kind::kChangeCount, "Processing Complete. ", " Chanage(s) made."}},
    .screens = {.title_line = "          RFRETUNE-Spotedit (TK-x81) KPG49D data file. ",
                .start_rule_line = "          -----------------------------------------    ",
                .frequency_rule_line = "          -----------------------------------------    ",
                .information_text = "        Current Freq. info for  System -"},
};

inline constexpr DatVariantTexts kKpg35dTexts{
    .form = {"Processing data file for TK-481 built using KPG35D..", kChangeCountReport},
    .screens = {.title_line = "          RFRETUNE-Spotedit (TK-481) KPG35D data file. ",
                .start_rule_line = "          -----------------------------------------  ",
                .frequency_rule_line = "          -----------------------------------------    ",
                .information_text = "        Current Freq. info for System -"},
};

inline const DatVariantTexts& DatTextsOf(const DatVariantDescription& variant) {
  return &variant == &kKpg49dDescription ? kKpg49dTexts : kKpg35dTexts;
}

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_DAT_DAT_TEXTS_H_
