// What a data file holds, in the terms its family uses, for a listing of the
// file and for a preview of what its batch would change.
//
// Each family describes its file through its one walk: every record (or
// slot, or code) with its location and the fields it holds, and the systems
// or blocks that hold none (empty, trunked, free), so that nothing is
// skipped silently. The description says where each field lies and how its
// bytes read; reading and showing them is shared by every family.
#ifndef RFRETUNE_FORMATS_CORE_LISTING_H_
#define RFRETUNE_FORMATS_CORE_LISTING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/core/field.h"
#include "formats/core/location.h"
#include "formats/core/record_state.h"
#include "io/byte_image.h"

namespace rfretune {

// One line of a listing: a record with its fields, or a system or block
// that holds none, with what it is.
struct ListedRecord {
  Location location;
  RecordState state = RecordState::kInUse;
  std::vector<ListedField> fields;
};

// A byte the walk reads on its way to the records, or that names a record
// (its group number): not a field of any record, yet a value written over
// it changes what the file holds elsewhere (a system's record count, a
// conventional system made trunked, a system added). A family lists them
// only where a record may lie over them.
struct StructureByte {
  enum class Role { kSystemEntry, kGroupCount, kTrunkMarker, kGroupNumber };
  std::int64_t offset = 0;
  Location owner;  // the system, or for a group number the record
  Role role = Role::kSystemEntry;
};

// "system 2 group count", "system 1 record 5 group number".
std::string StructureByteText(const StructureByte& byte);

struct FileListing {
  std::string family;  // "KPG25D file of a TK-941", ...
  std::vector<ListedRecord> records;
  std::vector<StructureByte> structure = {};
  // The group numbers the editor takes; 0 and 0 where it reaches no
  // record by group.
  int first_group_number = 0;
  int last_group_number = 0;
};

// "receive", "transmit attribute": a field's kind as the preview names it.
std::string_view FieldName(FieldKind kind);

// What a file of one type holds; nothing for a file the type's run
// would refuse as not supported.
using Lister = std::optional<FileListing> (*)(const ByteImage& bytes);

// How the listing and the preview are printed. Lines end in "\r\n", the way
// the rest of the program's output does; CSV rows too, as RFC 4180 has them.
// The listing has a line for each record; the preview one for each changed
// field, naming every location that shows it.
// One CSV row, each field quoted where it holds a comma, a quote or a line
// end (a quote doubled), as RFC 4180 has it, the row ending in "\r\n".
std::string CsvRow(const std::vector<std::string>& fields);

// The listing CSV's columns of each kind of field, in the order of the
// columns: its value in MHz (frequencies), its code (coded frequencies) and
// its bytes; "" where a kind has no such column.
struct FieldColumns {
  FieldKind kind;
  std::string_view mhz;
  std::string_view code;
  std::string_view hex;
};
inline constexpr FieldColumns kFieldColumns[] = {
    {FieldKind::kFrequency, "frequency_mhz", "frequency_code", "frequency_hex"},
    {FieldKind::kReceive, "receive_mhz", "", "receive_hex"},
    {FieldKind::kTransmit, "transmit_mhz", "", "transmit_hex"},
    {FieldKind::kFlags, "", "", "flags_hex"},
    {FieldKind::kReceiveAttribute, "", "", "receive_attribute_hex"},
    {FieldKind::kTransmitAttribute, "", "", "transmit_attribute_hex"},
};
const FieldColumns& ColumnsOf(FieldKind kind);

// The columns of the listing's CSV: the location, the state, the fields'
// columns, whether a value is derived, whether one lies outside the band.
extern const std::vector<std::string> kListingColumns;
// The place of a column among them; kListingColumns.size() for none.
std::size_t ListingColumnIndex(std::string_view column);
// The cells of one record's row.
std::vector<std::string> ListingRow(const ListedRecord& record, const ByteImage& bytes);

// What the CSV of the listing and of the preview show of one field's
// reading: its MHz ("935.0125", or 5 decimals where the field holds ten
// hertz), its code, its bytes ("48 8F"), "" for what it lacks; whether the
// MHz are derived and whether they lie outside 902-928 MHz.
struct ReadingCells {
  std::string mhz;
  std::string code;
  std::string hex;
  bool derived = false;
  bool outside_band = false;
};
ReadingCells CellsOf(const FieldReading& reading);

std::string ListingText(const FileListing& listing, const ByteImage& bytes, bool csv);

// Every byte at which two images of one file differ.
ByteChanges ChangesBetween(const ByteImage& before, const ByteImage& after);

// A field that changes, read before and after, with every location that
// shows it in the order the listing meets them: records of different
// systems may lie over the same bytes, and it is one change, as the batch
// makes it once.
struct ChangedField {
  ListedField field;
  std::vector<std::string> locations;
  FieldReading before;
  FieldReading after;
};

// A changed byte that lies in no field the family names.
struct ChangedLooseByte {
  std::int64_t offset = 0;
  std::uint8_t before = 0;
  std::uint8_t after = 0;
};

// The changes as the preview tells them: the fields, then the loose bytes,
// each in the preview's order; and the counts, changed frequency fields
// (each once) and other changed bytes (each field of another kind once,
// each loose byte once).
struct PreviewedChanges {
  std::vector<ChangedField> fields;
  std::vector<ChangedLooseByte> loose_bytes;
  std::size_t frequencies = 0;
  std::size_t others = 0;
};
PreviewedChanges PreviewedChangesOf(const FileListing& listing, const ByteImage& before,
                                    const ByteChanges& changes);

// The preview's lines of the changes, without its closing count, and the
// counts: changed frequency fields, each once however many records show
// it, and other changed bytes.
struct PreviewReport {
  std::string lines;
  std::size_t frequencies = 0;
  std::size_t others = 0;
};
PreviewReport PreviewChanges(const FileListing& listing, const ByteImage& before,
                             const ByteChanges& changes, bool csv);
std::string PreviewText(const FileListing& listing, const ByteImage& before,
                        const ByteChanges& changes, bool csv);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_LISTING_H_
