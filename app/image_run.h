// The program's work on a data file's bytes held in memory: the listing,
// the preview, the batch, one typed frequency and an edit plan. The command
// line runs its listings, previews and plans through these on the bytes it
// read under its lock, and keeps around them what only a file on a disk
// needs (the lock, the backup, the journal, the one write); the page runs
// them on the bytes of a file dropped on it. Nothing here touches a file.
//
// The file's name is given for its ending, which picks its type, and for
// the messages that name it.
#ifndef RFRETUNE_APP_IMAGE_RUN_H_
#define RFRETUNE_APP_IMAGE_RUN_H_

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "formats/core/listing.h"
#include "formats/core/plan_reader.h"
#include "io/byte_image.h"

namespace rfretune {

struct ImageRun {
  // False when the program refuses the work; `text` then says why, in the
  // lines the command line prints on standard error.
  bool done = false;
  // What the command line prints: the listing, the preview, a report.
  std::string text;
  // The batch, a typed frequency, a plan: the file as the work leaves it,
  // and every byte that differs from the bytes it was given.
  ByteImage after;
  ByteChanges changes;

  // A refused work with the lines that say why; a work done with its text.
  static ImageRun Refused(std::string text) { return {false, std::move(text), {}, {}}; }
  static ImageRun Done(std::string text) { return {true, std::move(text), {}, {}}; }
};

// What the command line says of a file it cannot list, preview, convert or
// give a plan: a name whose ending it does not know, a withdrawn type, a
// file its type does not support.
std::string RefusalText(std::string_view name);

// --list, and --list --csv.
ImageRun ListImage(std::string_view name, const ByteImage& bytes, bool csv);

// --dry-run, and --dry-run --csv: the batch's changes, made in a copy.
ImageRun PreviewImage(std::string_view name, const ByteImage& bytes, bool csv);

// The batch: `after` is the converted file, `text` the preview of the
// changes as PreviewImage gives it.
ImageRun ConvertImage(std::string_view name, const ByteImage& bytes);

// A record's frequency typed as the Spotedit editor takes it: `location` as
// the listing names the record, `column` the listing's column of the value
// ("frequency_mhz", "receive_mhz", "transmit_mhz"). Judged as the editor
// judges the typed text and stored by the editor's own store step, side
// effects included; refused with the editor's text (or, for what the editor
// never meets, the plans' text). A record the editor cannot reach takes no
// value.
ImageRun SetFrequencyInImage(std::string_view name, const ByteImage& bytes,
                             std::string_view location, std::string_view column,
                             std::string_view typed);

// Whether the editor lets a value be typed in the record's field of that
// kind, for a file of the type the name selects.
bool EditableInImage(std::string_view name, const ListedRecord& record, FieldKind kind);

// A plan's text read as a table; or the one line that says why it cannot
// be, naming the plan as `plan_shown` and the line.
std::variant<PlanTable, std::string> ReadPlan(std::string_view plan_shown, std::string_view text);

// --apply: the plan judged whole on the bytes. Done: with `dry_run`, the
// text is the preview of its changes (as CSV with `csv`); else `after` is
// the file as the plan leaves it and the text the report (each change, then
// "N frequencies set."). Refused: one line for each refused row or column.
ImageRun ApplyPlanToImage(std::string_view name, const ByteImage& bytes, const PlanTable& plan,
                          std::string_view plan_shown, bool dry_run, bool csv);

}  // namespace rfretune

#endif  // RFRETUNE_APP_IMAGE_RUN_H_
