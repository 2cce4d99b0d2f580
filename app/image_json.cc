#include "app/image_json.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/extension_table.h"
#include "formats/core/field.h"
#include "formats/core/file_type.h"
#include "formats/core/listing.h"
#include "formats/core/location.h"
#include "formats/core/record_state.h"

namespace rfretune {

void AppendJsonString(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else {
      json += c;
    }
  }
  json += '"';
}

std::string MhzNumber(std::int64_t hertz) {
  // The magnitude, so that a value below zero (no field codes one) still
  // gives a JSON number rather than "-1.-5".
  const std::uint64_t magnitude =
      hertz < 0 ? 0 - static_cast<std::uint64_t>(hertz) : static_cast<std::uint64_t>(hertz);
  std::string text;
  if (hertz < 0) text.push_back('-');
  text.append(std::to_string(magnitude / 1000000));
  const std::uint64_t fraction = magnitude % 1000000;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, 6 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return text.append(1, '.').append(digits);
}

namespace {

void AppendBool(std::string& json, bool value) { json += value ? "true" : "false"; }

// The text, or null for an empty one (a column a kind lacks, a cell the
// CSV leaves empty).
void AppendJsonTextOrNull(std::string& json, std::string_view text) {
  if (text.empty()) {
    json += "null";
  } else {
    AppendJsonString(json, text);
  }
}

// "frequency", "receive_attribute": the kind as its hex column names it.
std::string_view KindName(const FieldColumns& columns) {
  std::string_view hex = columns.hex;
  hex.remove_suffix(std::string_view("_hex").size());
  return hex;
}

// The field's kind, columns and place, each key followed by a comma.
void AppendFieldKeys(std::string& json, const ListedField& field) {
  const FieldColumns& columns = ColumnsOf(field.kind);
  json += "\"kind\":";
  AppendJsonString(json, KindName(columns));
  json += ",\"mhz_column\":";
  AppendJsonTextOrNull(json, columns.mhz);
  json += ",\"code_column\":";
  AppendJsonTextOrNull(json, columns.code);
  json += ",\"hex_column\":";
  AppendJsonTextOrNull(json, columns.hex);
  json += ",\"offset\":" + std::to_string(field.offset);
  json += ",\"width\":" + std::to_string(field.width) + ",";
}

// A reading's keys, from the cells the CSV shows; none (a field past the
// end of the file) gives nulls and false, as the CSV gives empty cells.
void AppendReadingKeys(std::string& json, const std::optional<FieldReading>& reading) {
  const ReadingCells cells = reading ? CellsOf(*reading) : ReadingCells();
  json += "\"hex\":";
  if (reading) {
    AppendJsonString(json, cells.hex);
  } else {
    json += "null";
  }
  // The number and its text go together: the CSV's cell stands only where
  // the bytes read as a frequency.
  const bool has_mhz = reading && reading->hertz;
  json += ",\"mhz\":";
  json += has_mhz ? MhzNumber(*reading->hertz) : "null";
  json += ",\"mhz_text\":";
  AppendJsonTextOrNull(json, has_mhz ? std::string_view(cells.mhz) : std::string_view());
  json += ",\"code\":";
  json += cells.code.empty() ? "null" : cells.code;
  json += ",\"derived\":";
  AppendBool(json, cells.derived);
  json += ",\"outside_band\":";
  AppendBool(json, cells.outside_band);
}

void AppendByteHex(std::string& json, std::uint8_t byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  json += '"';
  json += kHex[byte >> 4];
  json += kHex[byte & 0xF];
  json += '"';
}

void AppendByteChange(std::string& json, std::int64_t offset, std::uint8_t before,
                      std::uint8_t after) {
  json += "{\"offset\":" + std::to_string(offset) + ",\"old\":";
  AppendByteHex(json, before);
  json += ",\"new\":";
  AppendByteHex(json, after);
  json += '}';
}

std::optional<FileListing> ListingOf(std::string_view name, const ByteImage& bytes) {
  const FileType* type = FileTypeOfNameWith(name, &FileType::lister);
  if (type == nullptr) return std::nullopt;
  return type->lister(bytes);
}

ImageRun Refused(std::string_view name) { return ImageRun::Refused(RefusalText(name)); }

}  // namespace

ImageRun ListingJson(std::string_view name, const ByteImage& bytes) {
  const std::optional<FileListing> listing = ListingOf(name, bytes);
  if (!listing) return Refused(name);
  const std::size_t derived_column = ListingColumnIndex("mhz_derived");
  const std::size_t outside_column = ListingColumnIndex("outside_band");
  std::string json = "{\"family\":";
  AppendJsonString(json, listing->family);
  json += ",\"records\":[";
  for (const ListedRecord& record : listing->records) {
    if (&record != &listing->records.front()) json += ',';
    // The record's marks are the CSV row's own cells.
    const std::vector<std::string> row = ListingRow(record, bytes);
    json += "{\"location\":";
    AppendJsonString(json, LocationText(record.location));
    json += ",\"state\":";
    AppendJsonString(json, StateText(record.state));
    json += ",\"derived\":";
    AppendBool(json, !row[derived_column].empty());
    json += ",\"outside_band\":";
    AppendBool(json, !row[outside_column].empty());
    json += ",\"fields\":[";
    for (const ListedField& field : record.fields) {
      if (&field != &record.fields.front()) json += ',';
      const bool inside = bytes.Contains(field.offset, field.width);
      json += '{';
      AppendFieldKeys(json, field);
      json += "\"inside_file\":";
      AppendBool(json, inside);
      json += ',';
      AppendReadingKeys(
          json, inside ? std::optional<FieldReading>(ReadField(field, FieldBytes(bytes, field)))
                       : std::nullopt);
      // The editor sets frequencies only; asked of another kind,
      // EditableInImage says no more than that the record holds one.
      json += ",\"editable\":";
      AppendBool(json,
                 !ColumnsOf(field.kind).mhz.empty() && EditableInImage(name, record, field.kind));
      json += '}';
    }
    json += "]}";
  }
  json += "]}";
  return ImageRun::Done(std::move(json));
}

ImageRun PreviewJson(std::string_view name, const ByteImage& bytes) {
  // The batch as the preview and the conversion run it, refusals included.
  const ImageRun converted = ConvertImage(name, bytes);
  if (!converted.done) return converted;
  const std::optional<FileListing> listing = ListingOf(name, bytes);
  if (!listing) return Refused(name);
  const PreviewedChanges previewed = PreviewedChangesOf(*listing, bytes, converted.changes);
  std::string json = "{\"family\":";
  AppendJsonString(json, listing->family);
  json += ",\"fields\":[";
  for (const ChangedField& changed : previewed.fields) {
    if (&changed != &previewed.fields.front()) json += ',';
    json += "{\"locations\":[";
    for (const std::string& location : changed.locations) {
      if (&location != &changed.locations.front()) json += ',';
      AppendJsonString(json, location);
    }
    json += "],";
    AppendFieldKeys(json, changed.field);
    json += "\"old\":{";
    AppendReadingKeys(json, changed.before);
    json += "},\"new\":{";
    AppendReadingKeys(json, changed.after);
    json += "}}";
  }
  json += "],\"loose_bytes\":[";
  for (const ChangedLooseByte& loose : previewed.loose_bytes) {
    if (&loose != &previewed.loose_bytes.front()) json += ',';
    AppendByteChange(json, loose.offset, loose.before, loose.after);
  }
  json += "],\"bytes\":[";
  bool first = true;
  for (const auto& [offset, values] : converted.changes) {
    if (!first) json += ',';
    first = false;
    AppendByteChange(json, offset, values.first, values.second);
  }
  json += "],\"frequencies\":" + std::to_string(previewed.frequencies) +
          ",\"others\":" + std::to_string(previewed.others) + "}";
  return ImageRun::Done(std::move(json));
}

}  // namespace rfretune
