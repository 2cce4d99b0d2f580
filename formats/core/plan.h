// An edit plan judged against a data file: the listing's CSV, edited, read
// back row by row. Every row names a record by its location; an edited
// value cell sets that frequency, judged as the Spotedit editors judge a
// typed frequency and stored through the family's own store step. The plan
// is judged whole before anything is set: either every row passes and the
// plan's changes are made in an image of the file, or the refused rows are
// told, each with its reason, and nothing changes.
#ifndef RFRETUNE_FORMATS_CORE_PLAN_H_
#define RFRETUNE_FORMATS_CORE_PLAN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/core/field.h"
#include "formats/core/frequency_reply.h"
#include "formats/core/listing.h"
#include "formats/core/plan_reader.h"
#include "io/byte_image.h"

namespace rfretune {

// Why a row, or a column, of a plan is refused.
enum class PlanRefusal {
  // Where the editor refuses, with the editor's own texts.
  kOutOfRange,
  kOffRaster,
  kTrunked,
  kInvalidGroup,
  kGroupNotFound,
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
  kChangesOtherBytes,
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

// What else the file reads in the bytes a value would change: the header
// bytes of a system and the group numbers of records (the listing's
// structure bytes), and the fields of other records. In a file whose
// systems overlap, a value written into one record may otherwise rewrite
// another system's group count or trunk marker, or a field of another
// kind; a field that is the same bytes with the same meaning (two systems
// over the same records) is the same field, and not another reading.
class ByteReadings {
 public:
  explicit ByteReadings(const FileListing& listing);

  // Names what else reads the bytes of the record's fields that differ
  // between the two images ("system 2 group count", "system 2 record 3
  // transmit"), each once, in file order; empty when nothing does.
  std::vector<std::string> OthersChanged(const ListedRecord& record, const ByteImage& before,
                                         const ByteImage& after) const;
  // The same, given the bytes of the record's fields before (FieldBytesOf).
  std::vector<std::string> OthersChanged(const ListedRecord& record,
                                         const std::vector<std::uint8_t>& was,
                                         const ByteImage& after) const;
  // The bytes of the record's fields, in the order of its fields.
  static std::vector<std::uint8_t> FieldBytesOf(const ListedRecord& record, const ByteImage& image);

 private:
  struct Reading {
    std::int64_t offset = 0;
    const ListedRecord* record = nullptr;  // a field's record; nullptr for a structure byte
    const ListedField* field = nullptr;
    const StructureByte* structure = nullptr;
    bool operator<(const Reading& other) const { return offset < other.offset; }
  };
  std::vector<Reading> readings_;  // by offset
};

// "also system 2 group count; system 2 trunk marker": the subject that
// names what else a refused value would change.
std::string OtherReadingsSubject(const std::vector<std::string>& others);

// A plan's message as it is printed: PrintableText's escapes, and also the
// characters that are invisible yet reorder or hide the text around them
// (bidirectional controls such as U+202E, a byte order mark inside the
// text) as their bytes, \xhh each, so that a message shows the cells as
// they are.
std::string PrintablePlanText(std::string_view text);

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
