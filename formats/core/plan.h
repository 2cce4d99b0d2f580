// An edit plan judged against a data file: the listing's CSV, edited, read
// back row by row. Every row names a record by its location; an edited
// value cell sets that frequency, judged as the Spotedit editors judge a
// typed frequency and stored through the family's own store step. The plan
// is judged whole before anything is set: either every row passes and the
// plan's changes are made in an image of the file, or the refused rows are
// told, each with its reason, and nothing changes.
#ifndef RFRETUNE_FORMATS_CORE_PLAN_H_
#define RFRETUNE_FORMATS_CORE_PLAN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/core/byte_source.h"
#include "formats/core/field.h"
#include "formats/core/frequency_reply.h"
#include "formats/core/listing.h"
#include "formats/core/plan_reader.h"

namespace rfretune {

// Why a row, or a column, of a plan is refused.
enum class PlanRefusal {
  // Where the editor refuses, with the editor's own texts.
  kOutOfRange,
  kOffRaster,
  kTrunked,
  kInvalidGroup,
  // What the editor cannot meet.
  kNoSuchRecord,
  kTwoRecordsOneName,
  kPartlyOutside,
  kUnknownColumn,
  kNoLocationColumn,
  kReadOnlyChanged,
  kMalformedNumber,
  kColumnNotApplicable,
  kLocationTwice,
  kRowsDisagree,
};

// The reason as the user reads it: "Invalid Freq. out of range.", "no such
// record in the file", ...
std::string_view PlanRefusalText(PlanRefusal refusal);

// The kind of frequency a value column sets: "frequency_mhz",
// "receive_mhz", "transmit_mhz"; nothing for any other column.
std::optional<FieldKind> PlanValueKind(std::string_view column);

// The editor's reading of a typed frequency, a decimal comma taken as a
// point.
FrequencyReply TypedFrequencyReply(std::string_view typed);

// What the editor says to a frequency typed for the record (read by
// TypedFrequencyReply); nothing when it would store it.
std::optional<PlanRefusal> JudgeTypedFrequency(const ListedRecord& record, std::string_view typed);

// One refused row or column: the line it starts on, what it names (the
// location as the row gives it, the cell or column at fault), and why.
struct PlanProblem {
  int line = 0;
  std::vector<std::string> subjects;
  PlanRefusal refusal = PlanRefusal::kNoSuchRecord;
};

// "plan.csv line 7: system 3 group 12: 929.0000: Invalid Freq. out of range."
std::string PlanProblemLine(std::string_view plan_name, const PlanProblem& problem);

struct PlanOutcome {
  std::vector<PlanProblem> problems;  // none when the plan passes
  ByteImage after;                    // the file as the plan leaves it
  ByteChanges changes;                // every byte that differs from before
};

// Judges every row of the plan against the file's listing and bytes and,
// when none is refused, sets its values in a copy of the bytes with the
// file type's store step.
PlanOutcome JudgePlan(const PlanTable& plan, const FileListing& listing, const ByteImage& before,
                      FrequencyStore store);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_PLAN_H_
