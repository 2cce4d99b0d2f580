/*
 * Implements the page's C calls over a data file's bytes. Each call runs inside Guarded, copies
 * the caller's pointer and size into a ByteImage, and runs one of the program's image operations.
 * ResultOf then packs the outcome into a heap RfResult. Table builds its JSON itself from the
 * type's lister: one row per listed record, plus one mark per distinct stored frequency offset. A
 * result is read through the accessors, which accept null, and lives until rf_free deletes it; no
 * state is kept between calls.
 */
#include "web/module.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/extension_table.h"
#include "app/image_json.h"
#include "app/image_run.h"
#include "app/program.h"
#include "formats/core/field.h"
#include "formats/core/file_type.h"
#include "formats/core/listing.h"
#include "formats/core/plan.h"
#include "formats/core/plan_reader.h"
#include "io/number_text.h"
#include "io/text_lines.h"

// What every call returns. The caller owns it and frees it with rf_free; bytes stay empty unless a
// done call that returns the file filled them.
struct RfResult {
  int status = RF_DONE;
  std::string text;
  std::vector<std::uint8_t> bytes;
  bool changed = false;
};

namespace rfretune {
namespace {

// The largest file the page takes: far more than any layout reaches, small
// enough that a phone's browser holds a few such files and their copies.
constexpr std::size_t kPageSizeCap = 16u << 20;

// A null name is read as empty text, so the lookups after it never see a null pointer.
std::string_view TextOf(const char* text) { return text != nullptr ? text : ""; }

// Copies the caller's bytes, so their buffer is never changed; a null pointer gives an empty image
// whatever size says.
ByteImage ImageOf(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) return ByteImage();
  return ByteImage(std::vector<std::uint8_t>(bytes, bytes + size));
}

// The status follows run.done. Bytes and changed are filled only for a done run with with_bytes
// set, so refusals and the read-only calls give empty bytes and changed 0.
RfResult* ResultOf(const ImageRun& run, bool with_bytes) {
  auto* result = new RfResult;
  result->status = run.done ? RF_DONE : RF_REFUSED;
  result->text = run.text;
  if (run.done && with_bytes) {
    result->bytes = run.after.Bytes();
    result->changed = !run.changes.empty();
  }
  return result;
}

// Runs one call; memory that runs out on the way gives the program's own
// words, in a result made before the call (nothing may be allocated then).
template <typename Call>
RfResult* Guarded(Call&& call) {
  // Allocated before the call so that a bad_alloc inside it still has a result to return without
  // allocating. If even this fails, null is returned, which rf_status reads as RF_OUT_OF_MEMORY.
  RfResult* out_of_memory = new (std::nothrow) RfResult;
  if (out_of_memory == nullptr) return nullptr;
  try {
    RfResult* result = call();
    delete out_of_memory;
    return result;
  } catch (const std::bad_alloc&) {
    out_of_memory->status = RF_OUT_OF_MEMORY;
    // Setting the text may itself run out of memory; the status then still says so, with empty
    // text.
    try {
      out_of_memory->text = std::string(kOutOfMemory).append(kLineEnd);
    } catch (const std::bad_alloc&) {
    }
    return out_of_memory;
  }
}

// Writes the texts as a JSON array of strings: {"a", "b"} gives ["a","b"].
void AppendJsonStrings(std::string& json, const std::vector<std::string>& texts) {
  json += '[';
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) json += ',';
    AppendJsonString(json, texts[k]);
  }
  json += ']';
}

// Only types with a lister are found by the name's ending. No such type, or a lister that rejects
// the bytes, gives the command line's refusal text.
RfResult* Table(std::string_view name, const ByteImage& bytes) {
  const FileType* type = FileTypeOfNameWith(name, &FileType::lister);
  const std::optional<FileListing> listing = type != nullptr ? type->lister(bytes) : std::nullopt;
  if (!listing) {
    ImageRun refused;
    refused.text = RefusalText(name);
    return ResultOf(refused, false);
  }
  std::string json = "{\"ending\":";
  AppendJsonString(json, type->ending);
  json += ",\"model\":";
  AppendJsonString(json, type->type_name);
  json += ",\"family\":";
  AppendJsonString(json, listing->family);
  json += ",\"plans\":";
  // True when the type has a store, the case in which it takes plans and single edits.
  json += type->store != nullptr ? "true" : "false";
  json += ",\"columns\":";
  AppendJsonStrings(json, kListingColumns);
  json += ",\"rows\":[";
  // A record is outside the band when its outside_band cell is non-empty; the size check guards a
  // short row.
  const std::size_t outside_column = ListingColumnIndex("outside_band");
  std::vector<std::int64_t> marked;
  std::string marks;
  for (std::size_t at = 0; at < listing->records.size(); ++at) {
    const ListedRecord& record = listing->records[at];
    const std::vector<std::string> cells = ListingRow(record, bytes);
    std::vector<std::string> editable;
    // Collects, in the order frequency, receive, transmit, the MHz column of each kind the editor
    // would store for this record.
    for (const FieldKind kind :
         {FieldKind::kFrequency, FieldKind::kReceive, FieldKind::kTransmit}) {
      if (EditableInImage(name, record, kind)) editable.emplace_back(ColumnsOf(kind).mhz);
    }
    if (at > 0) json += ',';
    json += "{\"cells\":";
    AppendJsonStrings(json, cells);
    json += ",\"editable\":";
    AppendJsonStrings(json, editable);
    json += ",\"outside\":";
    json += outside_column < cells.size() && !cells[outside_column].empty() ? "true" : "false";
    json += '}';

    // One mark for each stored frequency, however many records show it.
    for (const ListedField& field : record.fields) {
      // Fields are skipped when they have no MHz column, lie past the file's end, have an already
      // marked offset, or read no frequency. Two systems over the same groups thus give one mark
      // per shared field, not two.
      const std::string_view column = ColumnsOf(field.kind).mhz;
      if (column.empty() || !bytes.Contains(field.offset, field.width)) continue;
      if (Contains(marked, field.offset)) continue;
      const FieldReading reading = ReadField(field, FieldBytes(bytes, field));
      if (!reading.hertz) continue;
      marked.push_back(field.offset);
      if (!marks.empty()) marks += ',';
      marks += "{\"mhz\":" + MhzNumber(*reading.hertz) + ",\"text\":";
      // The mark's label is the same cell the row shows, so picture and table read alike.
      AppendJsonString(marks, cells[ListingColumnIndex(column)]);
      marks += ",\"derived\":";
      marks += reading.derived ? "true" : "false";
      marks += '}';
    }
  }
  // Marks were gathered in their own string during the loop and are joined only after the rows
  // close.
  json += "],\"marks\":[" + marks + "]}";
  ImageRun done;
  done.done = true;
  done.text = std::move(json);
  return ResultOf(done, false);
}

}  // namespace
}  // namespace rfretune

using namespace rfretune;

extern "C" {

const char* rf_version(void) { return "rfretune " RFRETUNE_VERSION; }

size_t rf_size_cap(void) { return kPageSizeCap; }

RfResult* rf_too_large(const char* name) {
  return Guarded([&] {
    ImageRun refused;
    // kPageSizeCap >> 20 gives the cap in MiB: (16 << 20) >> 20 = 16.
    refused.text = "File " + PrintableText(TextOf(name)) + " is larger than " +
                   std::to_string(kPageSizeCap >> 20) +
                   " MiB, more than the page takes; the command line takes it" +
                   std::string(kLineEnd);
    return ResultOf(refused, false);
  });
}

RfResult* rf_table(const char* name, const uint8_t* bytes, size_t size) {
  return Guarded([&] { return Table(TextOf(name), ImageOf(bytes, size)); });
}

RfResult* rf_list(const char* name, const uint8_t* bytes, size_t size, int csv) {
  return Guarded(
      [&] { return ResultOf(ListImage(TextOf(name), ImageOf(bytes, size), csv != 0), false); });
}

RfResult* rf_preview(const char* name, const uint8_t* bytes, size_t size, int csv) {
  return Guarded(
      [&] { return ResultOf(PreviewImage(TextOf(name), ImageOf(bytes, size), csv != 0), false); });
}

RfResult* rf_list_json(const char* name, const uint8_t* bytes, size_t size) {
  return Guarded([&] { return ResultOf(ListingJson(TextOf(name), ImageOf(bytes, size)), false); });
}

RfResult* rf_preview_json(const char* name, const uint8_t* bytes, size_t size) {
  return Guarded([&] { return ResultOf(PreviewJson(TextOf(name), ImageOf(bytes, size)), false); });
}

RfResult* rf_convert(const char* name, const uint8_t* bytes, size_t size) {
  // Convert, set and a real apply pass with_bytes, so their result carries the file as left;
  // listings and previews never do.
  return Guarded([&] { return ResultOf(ConvertImage(TextOf(name), ImageOf(bytes, size)), true); });
}

RfResult* rf_set(const char* name, const uint8_t* bytes, size_t size, const char* location,
                 const char* column, const char* value) {
  return Guarded([&] {
    return ResultOf(SetFrequencyInImage(TextOf(name), ImageOf(bytes, size), TextOf(location),
                                        TextOf(column), TextOf(value)),
                    true);
  });
}

RfResult* rf_apply(const char* name, const uint8_t* bytes, size_t size, const char* plan_name,
                   const char* plan, size_t plan_size, int dry_run) {
  return Guarded([&] {
    // A null plan is read as empty text whatever plan_size says.
    const std::string_view plan_text =
        plan != nullptr ? std::string_view(plan, plan_size) : std::string_view();
    // The printable plan name is used both in read errors and in the apply's messages.
    const std::string shown = PrintableText(TextOf(plan_name));
    std::variant<PlanTable, std::string> read = ReadPlan(shown, plan_text);
    // An unreadable plan is refused before the file is looked at, with the reader's error as one
    // line.
    if (auto* error = std::get_if<std::string>(&read)) {
      ImageRun refused;
      refused.text = *error + std::string(kLineEnd);
      return ResultOf(refused, false);
    }
    return ResultOf(ApplyPlanToImage(TextOf(name), ImageOf(bytes, size), std::get<PlanTable>(read),
                                     shown, dry_run != 0, false),
                    dry_run == 0);
  });
}

// A null result, from an allocation failure in Guarded, reads as out of memory with empty text, no
// bytes and no change, so callers need no null check.
int rf_status(const RfResult* result) {
  return result != nullptr ? result->status : RF_OUT_OF_MEMORY;
}

const char* rf_text(const RfResult* result) {
  return result != nullptr ? result->text.c_str() : "";
}

size_t rf_text_size(const RfResult* result) { return result != nullptr ? result->text.size() : 0; }

const uint8_t* rf_bytes(const RfResult* result) {
  return result != nullptr ? result->bytes.data() : nullptr;
}

size_t rf_bytes_size(const RfResult* result) {
  return result != nullptr ? result->bytes.size() : 0;
}

int rf_changed(const RfResult* result) { return result != nullptr && result->changed ? 1 : 0; }

// Deleting null does nothing, so a null result may be freed too.
void rf_free(RfResult* result) { delete result; }

}  // extern "C"
