/*
 * Carries out the listing, the batch preview, the conversion, one typed frequency and an edit plan
 * on bytes held in memory, each returning an ImageRun. Every entry point first finds the type by
 * the name and its listing of the bytes (ListedOf), and is refused with RefusalText when there is
 * no listing. Work that changes bytes does so in a copy held in `after`, never in the bytes it was
 * given, and `changes` comes from ChangesBetween against them. PreviewImage then empties both, so
 * that a preview carries only its text.
 */
#include "app/image_run.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/extension_table.h"
#include "formats/core/file_type.h"
#include "formats/core/location.h"
#include "formats/core/plan.h"
#include "io/number_text.h"
#include "io/text_lines.h"

namespace rfretune {
namespace {

// Pointers to the static factories, so that the bodies can read Refused(text) and Done(text).
constexpr auto Refused = &ImageRun::Refused;
constexpr auto Done = &ImageRun::Done;

// The file's type and its listing; nothing, and the refusal, for a file the
// program does not list.
struct Listed {
  // Null when the name picks no type with a lister.
  const FileType* type = nullptr;
  // Set only once a type was found, so a listing that is present means `type` is not null; callers
  // test this field alone.
  std::optional<FileListing> listing;
};

Listed ListedOf(std::string_view name, const ByteImage& bytes) {
  Listed listed;
  listed.type = FileTypeOfNameWith(name, &FileType::lister);
  // The lister reads the bytes as they were given, so every later reading and preview is of the
  // file before any change.
  if (listed.type != nullptr) listed.listing = listed.type->lister(bytes);
  return listed;
}

}  // namespace

std::string RefusalText(std::string_view name) {
  std::string text;
  // Each line gets its own kLineEnd, so a non-empty text ends with a line end; no lines give an
  // empty text.
  for (const std::string& line : RefusalLines(name)) text.append(line).append(kLineEnd);
  return text;
}

ImageRun ListImage(std::string_view name, const ByteImage& bytes, bool csv) {
  const Listed listed = ListedOf(name, bytes);
  if (!listed.listing) return Refused(RefusalText(name));
  return Done(ListingText(*listed.listing, bytes, csv));
}

namespace {

// The batch on a copy of the bytes, with the text of its changes.
ImageRun BatchOn(std::string_view name, const Listed& listed, const ByteImage& bytes, bool csv) {
  // The test on the listing comes first and guards the use of `type`; a type without a batch gets
  // the same refusal as an unknown one.
  if (!listed.listing || listed.type->batch == nullptr) return Refused(RefusalText(name));
  ImageRun run = Done("");
  run.after = bytes;
  // The batch works on the copy only; when it fails, a fresh refused run is returned and the copy
  // is dropped.
  if (!listed.type->batch(run.after)) return Refused(RefusalText(name));
  run.changes = ChangesBetween(bytes, run.after);
  // The preview uses the listing of the original bytes, set against the changes the batch made.
  run.text = PreviewText(*listed.listing, bytes, run.changes, csv);
  return run;
}

}  // namespace

ImageRun ConvertImage(std::string_view name, const ByteImage& bytes) {
  // Passes false for CSV, so the text is always the plain preview.
  return BatchOn(name, ListedOf(name, bytes), bytes, false);
}

ImageRun PreviewImage(std::string_view name, const ByteImage& bytes, bool csv) {
  ImageRun run = BatchOn(name, ListedOf(name, bytes), bytes, csv);
  // A refused run already has both empty; a done one loses the converted bytes here and keeps only
  // its text and `done`.
  run.after = ByteImage();
  run.changes.clear();
  return run;
}

bool EditableInImage(std::string_view name, const ListedRecord& record, FieldKind kind) {
  // Only a type with a store step takes typed values at all.
  if (FileTypeOfNameWith(name, &FileType::store) == nullptr) return false;
  // The editor reaches the records of a system it offers, by group.
  if (record.state != RecordState::kInUse || record.location.part != Location::Part::kGroup) {
    return false;
  }
  const std::optional<ListedField> field = FindField(record.fields, kind);
  // A field whose MHz are derived from its code cannot be typed; neither can a missing field.
  return field && !field->coding.derived;
}

ImageRun SetFrequencyInImage(std::string_view name, const ByteImage& bytes,
                             std::string_view location, std::string_view column,
                             std::string_view typed) {
  const Listed listed = ListedOf(name, bytes);
  if (!listed.listing) return Refused(RefusalText(name));
  const auto refused = [](PlanRefusal refusal) {
    return Refused(std::string(PlanRefusalText(refusal)) + std::string(kLineEnd));
  };
  // An unknown column, or a type without a store step, is refused before the record is looked for.
  const std::optional<FieldKind> kind = PlanValueKind(column);
  if (!kind || listed.type->store == nullptr) return refused(PlanRefusal::kColumnNotApplicable);
  const std::optional<Location> parsed = ParseLocation(location);
  const ListedRecord* record = nullptr;
  for (const ListedRecord& listed_record : listed.listing->records) {
    // A location that does not parse leaves `parsed` empty, so no record matches and the run ends
    // with kNoSuchRecord.
    if (parsed && listed_record.location == *parsed) {
      // The duplicate is caught when the second match is met, whatever comes after it.
      if (record != nullptr) return refused(PlanRefusal::kTwoRecordsOneName);
      record = &listed_record;
    }
  }
  if (record == nullptr) return refused(PlanRefusal::kNoSuchRecord);
  // A trunked record, or one cut short, gets the editor's word for it; a
  // record the editor reaches only by its place, or without that field, is
  // none the editor knows.
  const bool editable = EditableInImage(name, *record, *kind);
  // An in-use record the editor cannot reach is refused before the typed text is judged; a record
  // not in use has the text judged first, and only after that is refused.
  if (!editable && record->state == RecordState::kInUse) {
    return refused(PlanRefusal::kNoSuchRecord);
  }
  if (const std::optional<PlanRefusal> refusal = JudgeTypedFrequency(*record, typed)) {
    return refused(*refusal);
  }
  if (!editable) return refused(PlanRefusal::kNoSuchRecord);

  // The reply counts hundreds of hertz: 9350125 gives 935012500 Hz.
  const std::int64_t hertz = TypedFrequencyReply(typed).hundred_hertz * 100;
  ImageRun run = Done("");
  run.after = bytes;
  if (!listed.type->store(run.after, record->fields, *kind, hertz)) {
    return refused(PlanRefusal::kColumnNotApplicable);
  }
  // A record of one system may lie over another system's header, or over
  // a field of another kind: the value is refused rather than written there.
  const std::vector<std::string> others =
      ByteReadings(*listed.listing).OthersChanged(*record, bytes, run.after);
  if (!others.empty()) {
    return Refused(
        PrintablePlanText(std::string(location) + ": " + OtherReadingsSubject(others) + ": " +
                          std::string(PlanRefusalText(PlanRefusal::kChangesOtherBytes))) +
        std::string(kLineEnd));
  }
  // Changes are worked out only once the value has been accepted.
  run.changes = ChangesBetween(bytes, run.after);
  return run;
}

std::variant<PlanTable, std::string> ReadPlan(std::string_view plan_shown, std::string_view text) {
  std::variant<PlanTable, PlanError> read = ReadPlanTable(text);
  if (auto* table = std::get_if<PlanTable>(&read)) return std::move(*table);
  const PlanError& error = std::get<PlanError>(read);
  std::string line(plan_shown);
  if (error.line > 0) line.append(" line ").append(std::to_string(error.line));
  return PrintablePlanText(line.append(": ").append(error.text));
}

ImageRun ApplyPlanToImage(std::string_view name, const ByteImage& bytes, const PlanTable& plan,
                          std::string_view plan_shown, bool dry_run, bool csv) {
  const Listed listed = ListedOf(name, bytes);
  if (!listed.listing || listed.type->store == nullptr) return Refused(RefusalText(name));
  // The whole plan is judged at once, and any problem refuses all of it, with one printable line
  // per problem.
  PlanOutcome outcome = JudgePlan(plan, *listed.listing, bytes, listed.type->store);
  if (!outcome.problems.empty()) {
    std::string lines;
    for (const PlanProblem& problem : outcome.problems) {
      lines.append(PrintablePlanText(PlanProblemLine(plan_shown, problem))).append(kLineEnd);
    }
    return Refused(std::move(lines));
  }
  // A dry run previews against the unchanged bytes and leaves `after` empty.
  if (dry_run) return Done(PreviewText(*listed.listing, bytes, outcome.changes, csv));
  const PreviewReport changed = PreviewChanges(*listed.listing, bytes, outcome.changes, false);
  // The count picks the word: 1 gives "1 frequency set.", 3 gives "3 frequencies set.".
  ImageRun run = Done(changed.lines + std::to_string(changed.frequencies) +
                      (changed.frequencies == 1 ? " frequency set." : " frequencies set.") +
                      std::string(kLineEnd));
  run.after = std::move(outcome.after);
  run.changes = std::move(outcome.changes);
  return run;
}

}  // namespace rfretune
