// The two ways a typed decimal is read, side by side so that neither is
// mistaken for the other: the Spotedit editor's reply to its frequency
// question, and a frequency cell of an edit plan. They differ on purpose.
// The editor takes what its users have always typed (blanks around, a
// point with no digit before it, an exponent); a plan cell has passed
// through a spreadsheet, and anything beyond plain digits and one mark is
// more likely damage than a value meant, so it is refused.
#ifndef RFRETUNE_FORMATS_CORE_DECIMAL_GRAMMARS_H_
#define RFRETUNE_FORMATS_CORE_DECIMAL_GRAMMARS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace rfretune {

// The editor's reply: its exact value scaled by 10^decimals, when the reply
// (blanks and tabs around it ignored) is digits with at most one point,
// optionally followed by an exponent (e or d, optional sign, digits), and
// nothing else, and the scaled value is a whole number. So
// ParseEditorReply("902.0125", 4) == 9020125 and ("9.02e2", 4) == 9020000,
// while "902.00125", "902.5abc" and "&H386" give nothing.
std::optional<std::int64_t> ParseEditorReply(std::string_view reply, int decimals);

// A plan's frequency cell, in MHz, as hertz: digits, then optionally a
// decimal mark and digits ("915", "935.125"); no sign, exponent, thousands
// separator or blank anywhere. The mark is '.', and also ',' when
// `decimal_comma` (plans separated by ';'). At most `decimals` decimals
// (0 to 6) may be other than 0. A mark after the last digit ("915.") ends
// the whole number, as the editor reads it. Nothing for any other cell, the
// empty cell included (which the caller takes as "keep"), and for a value
// past the range of the result. A mark with no digit before it (".5") is
// refused: it is more likely a value cut short by an edit than a value
// meant.
std::optional<std::int64_t> ParsePlanCell(std::string_view cell, int decimals, bool decimal_comma);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_DECIMAL_GRAMMARS_H_
