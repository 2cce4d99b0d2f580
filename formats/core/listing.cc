/*
 * Turns a family's FileListing and the file's bytes into the text the program prints: a listing
 * with one line per record or CSV row, and a preview of a batch's byte changes. Fields are read
 * through ReadField and FieldBytes, then shown by ValueText in text or by CellsOf in CSV, so both
 * outputs read a field the same way. For the preview, PreviewedChangesOf finds the changed bytes
 * and gathers the fields covering them by FieldKey, so records that overlay the same bytes make
 * one change. Bytes no field names become loose bytes. PreviewChanges prints both kinds, and
 * PreviewText adds the closing count line.
 */
#include "formats/core/listing.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "formats/core/band.h"
#include "formats/core/stored_numbers.h"
#include "io/text_lines.h"

namespace rfretune {
namespace {

constexpr std::string_view kOutsideBand = " (outside 902-928 MHz)";
// Used both for a record whose state is kOutside and for a field that the end of the file cuts
// through, so the two read alike.
constexpr std::string_view kFieldOutsideTheFile = "outside the file";

}  // namespace

// An in-use record gets an empty string, so its CSV state cell is blank; ListingText appends the
// state only for other states.
std::string_view StateText(RecordState state) {
  switch (state) {
    case RecordState::kInUse:
      return "";
    case RecordState::kEmptySystem:
      return "empty system";
    case RecordState::kNoGroups:
      return "no groups";
    case RecordState::kTrunked:
      return "trunked system";
    case RecordState::kFreeBlock:
      return "free block";
    case RecordState::kPartlyOutside:
      return "partly outside the file";
    case RecordState::kOutside:
      return kFieldOutsideTheFile;
  }
  // Reached only by a value outside the listed enumerators.
  return "";
}

namespace {

// Decides whether ValueText shows megahertz or a single byte, and whether the preview counts a
// field among frequencies or others.
bool IsFrequency(FieldKind kind) {
  return kind == FieldKind::kFrequency || kind == FieldKind::kReceive ||
         kind == FieldKind::kTransmit;
}

}  // namespace

std::string_view FieldName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kFrequency:
      return "frequency";
    case FieldKind::kReceive:
      return "receive";
    case FieldKind::kTransmit:
      return "transmit";
    case FieldKind::kFlags:
      return "flags";
    case FieldKind::kReceiveAttribute:
      return "receive attribute";
    case FieldKind::kTransmitAttribute:
      return "transmit attribute";
  }
  return "";
}

// Adds the role to the owner's location, e.g. "system 2 group count" or "system 1 record 5 group
// number".
std::string StructureByteText(const StructureByte& byte) {
  std::string text = LocationText(byte.owner);
  switch (byte.role) {
    case StructureByte::Role::kSystemEntry:
      return text + " table entry";
    case StructureByte::Role::kGroupCount:
      return text + " group count";
    case StructureByte::Role::kTrunkMarker:
      return text + " trunk marker";
    case StructureByte::Role::kGroupNumber:
      return text + " group number";
  }
  return text;
}

namespace {

// High nibble first, in upper case: 0x8F gives "8F".
std::string TwoHexDigits(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// The bytes as the file holds them, in file order: "48 8F".
std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += TwoHexDigits(byte);
  }
  return text;
}

// Every digit the field can hold: 935.0125, or 935.01250 for ten hertz.
std::string MhzText(std::int64_t hertz, int decimals) {
  // Example: at 4 decimals the loop multiplies unit by 10 twice, to 100. For 935012500 Hz (a
  // million hertz to the MHz), 12500 / 100 gives "125", which is padded to "0125", giving
  // "935.0125". At 6 decimals unit stays 1.
  std::int64_t unit = 1;
  for (int k = decimals; k < 6; ++k) unit *= 10;
  std::string fraction = std::to_string(hertz % kHertzPerMhz / unit);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  return std::to_string(hertz / kHertzPerMhz) + "." + fraction;
}

bool OutsideBand(const FieldReading& reading) {
  // A field that reads as no number has no hertz, so it is never counted as outside the band.
  return reading.hertz && (*reading.hertz < kBandLowHertz || *reading.hertz > kBandHighHertz);
}

// A field's value as a listing or preview line shows it, without its name.
// Codes are shown where the megahertz are derived from them.
std::string ValueText(const ListedField& field, const FieldReading& reading, bool mark_outside) {
  // Non-frequency fields show only their first byte, and an empty reading shows as 0. A derived
  // reading is expected to carry both its code and its hertz. mark_outside is false for the
  // preview's old value, so only the new value gets the band note.
  if (!IsFrequency(field.kind)) {
    const std::uint8_t byte = reading.bytes.empty() ? 0 : reading.bytes[0];
    // Flag bytes are read bit by bit, attributes as numbers.
    return field.kind == FieldKind::kFlags ? "0x" + TwoHexDigits(byte) : std::to_string(byte);
  }
  std::string text;
  if (reading.derived) {
    text = "code " + std::to_string(*reading.code) + " (" +
           MhzText(*reading.hertz, reading.decimals) + " MHz, derived)";
  } else if (reading.hertz) {
    text = MhzText(*reading.hertz, reading.decimals) + " MHz";
  } else {
    text = HexBytes(reading.bytes) + " (not a number)";
  }
  if (mark_outside && OutsideBand(reading)) text += kOutsideBand;
  return text;
}

// Blanks around a field are quoted too: readers of CSV, ours among them,
// trim them from an unquoted field.
std::string CsvField(std::string_view text) {
  // The text is quoted when it has a comma, a quote, CR or LF, or a blank at either end. Quotes
  // are doubled: ` a` becomes `" a"`, and `say "hi"` becomes `"say ""hi"""`.
  const bool outer_blank = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
  if (!outer_blank && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Blank when the field read as no number.
std::string MhzColumn(const FieldReading& reading) {
  return reading.hertz ? MhzText(*reading.hertz, reading.decimals) : "";
}

std::string CodeColumn(const FieldReading& reading) {
  return reading.code ? std::to_string(*reading.code) : "";
}

}  // namespace

// A linear search of the table. A kind missing from the table would fall back to the frequency
// row.
const FieldColumns& ColumnsOf(FieldKind kind) {
  for (const FieldColumns& columns : kFieldColumns) {
    if (columns.kind == kind) return columns;
  }
  return kFieldColumns[0];  // every kind has its row
}

// The listing's CSV columns, one row per record line.
const std::vector<std::string> kListingColumns = [] {
  // The table gives 14 columns, in this order: location, state, the 10 non-empty field columns in
  // kFieldColumns order, then mhz_derived and outside_band.
  std::vector<std::string> columns = {"location", "state"};
  for (const FieldColumns& field : kFieldColumns) {
    for (std::string_view column : {field.mhz, field.code, field.hex}) {
      if (!column.empty()) columns.emplace_back(column);
    }
  }
  columns.emplace_back("mhz_derived");
  columns.emplace_back("outside_band");
  return columns;
}();

std::size_t ListingColumnIndex(std::string_view column) {
  // A linear search. Callers pass only names taken from this table or from kFieldColumns, so each
  // one is found.
  return static_cast<std::size_t>(
      std::find(kListingColumns.begin(), kListingColumns.end(), column) - kListingColumns.begin());
}

// Only offsets both images hold are compared, so bytes past the shorter image's end never appear.
// Each entry maps an offset to its old and new byte.
ByteChanges ChangesBetween(const ByteImage& before, const ByteImage& after) {
  ByteChanges changes;
  const std::vector<std::uint8_t>& old_bytes = before.Bytes();
  const std::vector<std::uint8_t>& new_bytes = after.Bytes();
  for (std::size_t k = 0; k < old_bytes.size() && k < new_bytes.size(); ++k) {
    if (old_bytes[k] != new_bytes[k]) {
      changes.emplace(static_cast<std::int64_t>(k), std::make_pair(old_bytes[k], new_bytes[k]));
    }
  }
  return changes;
}

ReadingCells CellsOf(const FieldReading& reading) {
  return {MhzColumn(reading), CodeColumn(reading), HexBytes(reading.bytes), reading.derived,
          OutsideBand(reading)};
}

// Every cell starts blank. A later field of the same kind overwrites an earlier one's cells, and
// the two flags are set if any field is derived or outside the band.
std::vector<std::string> ListingRow(const ListedRecord& record, const ByteImage& bytes) {
  std::vector<std::string> row(kListingColumns.size());
  row[ListingColumnIndex("location")] = LocationText(record.location);
  row[ListingColumnIndex("state")] = StateText(record.state);
  bool derived = false;
  bool outside = false;
  for (const ListedField& field : record.fields) {
    // A field the end of the file cuts through has no bytes to show: those
    // past the end read as 0, and would make up a value the file never held.
    if (!bytes.Contains(field.offset, field.width)) continue;
    ReadingCells cells = CellsOf(ReadField(field, FieldBytes(bytes, field)));
    derived = derived || cells.derived;
    outside = outside || cells.outside_band;
    const FieldColumns& columns = ColumnsOf(field.kind);
    if (!columns.mhz.empty()) row[ListingColumnIndex(columns.mhz)] = std::move(cells.mhz);
    if (!columns.code.empty()) row[ListingColumnIndex(columns.code)] = std::move(cells.code);
    row[ListingColumnIndex(columns.hex)] = std::move(cells.hex);
  }
  row[ListingColumnIndex("mhz_derived")] = derived ? "yes" : "";
  row[ListingColumnIndex("outside_band")] = outside ? "yes" : "";
  return row;
}

namespace {

// A loose byte's row fills only location, field, offset and the two hex cells.
const std::vector<std::string> kPreviewColumns = {
    "location", "field",    "offset",   "old_hex",     "new_hex",     "old_mhz",
    "new_mhz",  "old_code", "new_code", "mhz_derived", "outside_band"};

// Only a count of exactly 1 takes the singular: "1 frequency", "0 frequencies", "3 frequencies".
std::string Plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// A field as the preview tells fields apart: where its bytes lie, and what
// it is and how they read. The same bytes shown as two kinds of field (a
// garbled file can lay one record's receive frequency over another's
// transmit frequency) stay two lines, each named as what it is.
using FieldKey =
    std::tuple<std::int64_t, int, FieldKind, FieldCoding::Kind, std::int64_t, bool, std::int64_t>;

// Two listed fields merge into one preview line only when offset, width, kind and every part of
// the coding match.
FieldKey KeyOf(const ListedField& field) {
  const FieldCoding& coding = field.coding;
  return {field.offset,           field.width,    field.kind,           coding.kind,
          coding.code_at_902_mhz, coding.derived, coding.hertz_per_unit};
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

namespace {

// "system 5" followed by "system 6", both holding no fields.
bool IsNextOfRun(const ListedRecord& a, const ListedRecord& b) {
  // The caller checks that the first record is empty; this checks the next one. Both must be whole
  // units of the same kind with no part, numbered one apart.
  return b.fields.empty() && a.location.part == Location::Part::kNone &&
         b.location.part == Location::Part::kNone && a.location.unit == b.location.unit &&
         b.location.number == a.location.number + 1;
}

// A system's line followed by lines of its own records, as a trunked
// system's is: it stands alone rather than join a run.
bool HeadsItsRecords(const std::vector<ListedRecord>& records, std::size_t at) {
  // E.g. "system 3" followed by "system 3 record 1".
  return at + 1 < records.size() && records[at].location.part == Location::Part::kNone &&
         records[at + 1].location.part != Location::Part::kNone &&
         records[at + 1].location.SameUnit(records[at].location);
}

}  // namespace

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) row += ',';
    row += CsvField(fields[k]);
  }
  return row + std::string(kLineEnd);
}

// The CSV form is a header row followed by one row per record, with no folding of runs. The text
// form starts with the family's own line.
std::string ListingText(const FileListing& listing, const ByteImage& bytes, bool csv) {
  if (csv) {
    std::string text = CsvRow(kListingColumns);
    for (const ListedRecord& record : listing.records) text += CsvRow(ListingRow(record, bytes));
    return text;
  }
  std::string text = listing.family + std::string(kLineEnd);
  const std::vector<ListedRecord>& records = listing.records;
  for (std::size_t at = 0; at < records.size(); ++at) {
    const ListedRecord& record = records[at];
    // A run of systems or blocks that hold nothing alike is one line.
    std::size_t last = at;
    // Extends the run while each next record is empty, numbered next, in the same state, and
    // neither it nor the one before heads its own records. Systems 5, 6 and 7, all empty, print as
    // "systems 5 to 7: empty system".
    while (record.fields.empty() && last + 1 < records.size() &&
           IsNextOfRun(records[last], records[last + 1]) &&
           records[last + 1].state == record.state && !HeadsItsRecords(records, last) &&
           !HeadsItsRecords(records, last + 1)) {
      ++last;
    }
    if (last > at) {
      text += std::string(UnitWord(record.location.unit)) + "s " +
              std::to_string(record.location.number) + " to " +
              std::to_string(records[last].location.number) + ": " +
              std::string(StateText(record.state)) + std::string(kLineEnd);
      // Skips the records the run line already covers.
      at = last;
      continue;
    }
    // E.g. "system 1 record 2: receive 935.0125 MHz, transmit ...". A field past the end shows
    // "outside the file" rather than a made-up value.
    std::string line = LocationText(record.location) + ":";
    for (const ListedField& field : record.fields) {
      if (&field != &record.fields.front()) line += ",";
      line += ' ';
      line += FieldName(field.kind);
      line += ' ';
      line += bytes.Contains(field.offset, field.width)
                  ? ValueText(field, ReadField(field, FieldBytes(bytes, field)), true)
                  : std::string(kFieldOutsideTheFile);
    }
    // With no fields the state follows the colon ("system 4: empty system"); with fields it is
    // bracketed at the end ("[partly outside the file]").
    if (record.state != RecordState::kInUse) {
      line.append(record.fields.empty() ? " " : " [").append(StateText(record.state));
      if (!record.fields.empty()) line += "]";
    }
    text += line + std::string(kLineEnd);
  }
  return text;
}

PreviewedChanges PreviewedChangesOf(const FileListing& listing, const ByteImage& before,
                                    const ByteChanges& changes) {
  // The new image is the old one with each change's new value written in.
  ByteImage after = before;
  for (const auto& [offset, values] : changes) after.WriteByte(offset, values.second);

  PreviewedChanges previewed;
  std::vector<ChangedField>& fields = previewed.fields;
  std::map<FieldKey, std::size_t> index;
  // Which bytes changed, and which of them a field names: one flag a byte
  // of the image, since every field of every record is looked at.
  enum : std::uint8_t { kUnchanged, kChanged, kNamed };
  // Changes at offsets the old image lacks are never marked, so they fall through to the loose
  // bytes.
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(before.Size()), kUnchanged);
  for (const auto& change : changes) {
    if (before.Contains(change.first)) marks[static_cast<std::size_t>(change.first)] = kChanged;
  }
  for (const ListedRecord& record : listing.records) {
    for (const ListedField& field : record.fields) {
      bool changed = false;
      for (int k = 0; k < field.width; ++k) {
        // Bytes of a field past the end of the image are skipped.
        if (!before.Contains(field.offset + k)) continue;
        std::uint8_t& mark = marks[static_cast<std::size_t>(field.offset + k)];
        // A byte already marked kNamed by an earlier field still makes this field changed, so
        // overlapping fields each find their change.
        if (mark != kUnchanged) {
          changed = true;
          mark = kNamed;
        }
      }
      if (!changed) continue;
      // The index keeps the position of the first field met with each key, so preview lines follow
      // listing order.
      const auto [at, first] = index.emplace(KeyOf(field), fields.size());
      // The before and after readings are filled in below, once every location is known.
      if (first) fields.push_back({field, {}, {}, {}});
      std::vector<std::string>& locations = fields[at->second].locations;
      const std::string location = LocationText(record.location);
      // Only a repeat of the last location is skipped, so one record naming the same key twice
      // adds it once.
      if (locations.empty() || locations.back() != location) locations.push_back(location);
    }
  }
  for (ChangedField& changed : fields) {
    // Each distinct field is counted once, as a frequency or as another change, however many
    // records show it.
    changed.before = ReadField(changed.field, FieldBytes(before, changed.field));
    changed.after = ReadField(changed.field, FieldBytes(after, changed.field));
    (IsFrequency(changed.field.kind) ? previewed.frequencies : previewed.others) += 1;
  }
  // A changed byte in no field the family names is still shown, never
  // left out of the preview.
  for (const auto& [offset, values] : changes) {
    // A change the old image does not hold, or that no field named, is shown as a loose byte and
    // counted among the others.
    if (before.Contains(offset) && marks[static_cast<std::size_t>(offset)] == kNamed) continue;
    ++previewed.others;
    previewed.loose_bytes.push_back({offset, values.first, values.second});
  }
  return previewed;
}

PreviewReport PreviewChanges(const FileListing& listing, const ByteImage& before,
                             const ByteChanges& changes, bool csv) {
  // The derived and outside flags of a CSV row come from the new reading only. A text line reads
  // e.g. "system 1 group 3, system 2 group 3: receive 935.0125 MHz -> 920.0000 MHz".
  const PreviewedChanges previewed = PreviewedChangesOf(listing, before, changes);
  std::string text = csv ? CsvRow(kPreviewColumns) : "";
  for (const ChangedField& changed : previewed.fields) {
    const ListedField& field = changed.field;
    if (csv) {
      const ReadingCells old_cells = CellsOf(changed.before);
      const ReadingCells new_cells = CellsOf(changed.after);
      text += CsvRow({Joined(changed.locations, "; "), std::string(FieldName(field.kind)),
                      std::to_string(field.offset), old_cells.hex, new_cells.hex, old_cells.mhz,
                      new_cells.mhz, old_cells.code, new_cells.code, new_cells.derived ? "yes" : "",
                      new_cells.outside_band ? "yes" : ""});
    } else {
      text += Joined(changed.locations, ", ") + ": " + std::string(FieldName(field.kind)) + " " +
              ValueText(field, changed.before, false) + " -> " +
              ValueText(field, changed.after, true) + std::string(kLineEnd);
    }
  }
  for (const ChangedLooseByte& loose : previewed.loose_bytes) {
    // Wrapped as one-byte vectors so that HexBytes formats them as it does fields.
    const std::vector<std::uint8_t> old_byte{loose.before};
    const std::vector<std::uint8_t> new_byte{loose.after};
    if (csv) {
      text +=
          CsvRow({"offset " + std::to_string(loose.offset), "byte", std::to_string(loose.offset),
                  HexBytes(old_byte), HexBytes(new_byte), "", "", "", "", "", ""});
    } else {
      text += "byte at offset " + std::to_string(loose.offset) + ": 0x" +
              TwoHexDigits(loose.before) + " -> 0x" + TwoHexDigits(loose.after) +
              std::string(kLineEnd);
    }
  }
  return {text, previewed.frequencies, previewed.others};
}

std::string PreviewText(const FileListing& listing, const ByteImage& before,
                        const ByteChanges& changes, bool csv) {
  // Only the text form gets the closing line, e.g. "2 frequencies and 1 other byte would change.";
  // the CSV form has no count row.
  PreviewReport report = PreviewChanges(listing, before, changes, csv);
  if (!csv) {
    report.lines.append(Plural(report.frequencies, "frequency", "frequencies"))
        .append(" and ")
        .append(Plural(report.others, "other byte", "other bytes"))
        .append(" would change.")
        .append(kLineEnd);
  }
  return report.lines;
}

}  // namespace rfretune
