#include "formats/core/plan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "formats/core/decimal_grammars.h"
#include "formats/core/frequency_reply.h"
#include "formats/core/location.h"
#include "formats/core/spotedit_frame.h"
#include "io/number_text.h"
#include "io/text_lines.h"

namespace rfretune {
namespace {

// How a read-only column is compared with what the file holds: a
// spreadsheet rewrites what it takes for a number ("06" becomes "6", a code
// 39489 may come back as "39489.0" or "039489"), so hexadecimal bytes and
// codes are compared as the values they spell.
enum class Comparison { kText, kHexBytes, kWholeNumber };

Comparison ComparisonOf(std::string_view column) {
  if (column.size() > 4 && column.substr(column.size() - 4) == "_hex") {
    return Comparison::kHexBytes;
  }
  if (column == "frequency_code") return Comparison::kWholeNumber;
  return Comparison::kText;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A number as a spreadsheet may write one it read: the text without a
// fraction of zeros ("39489.0", "39489,00" where ',' is the decimal mark);
// the text itself when it has no such fraction.
std::string_view WithoutZeroFraction(std::string_view text, bool decimal_comma) {
  const std::size_t mark = text.find_first_of(decimal_comma ? ".," : ".");
  if (mark == std::string_view::npos || mark == 0) return text;
  const std::string_view whole = text.substr(0, mark);
  const std::string_view fraction = text.substr(mark + 1);
  if (!std::all_of(whole.begin(), whole.end(), IsDecimalDigit) ||
      !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; })) {
    return text;
  }
  return whole;
}

// "41 9A", "6", "002": the bytes, each one or two hexadecimal digits after
// any leading zeros, separated by blanks; nothing for any other text. A
// single byte may carry a fraction of zeros ("6.0").
std::optional<std::vector<int>> HexBytesOf(std::string_view text, bool decimal_comma) {
  text = WithoutZeroFraction(text, decimal_comma);
  std::vector<int> bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view token = text.substr(at, end - at);
    at = end;
    while (token.size() > 2 && token.front() == '0') token.remove_prefix(1);
    if (token.size() > 2) return std::nullopt;
    int value = 0;
    for (const char c : token) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    bytes.push_back(value);
  }
  return bytes;
}

std::optional<std::string> WholeNumberOf(std::string_view text, bool decimal_comma) {
  text = WithoutZeroFraction(text, decimal_comma);
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDecimalDigit)) {
    return std::nullopt;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  return std::string(text);
}

bool SameValue(Comparison comparison, std::string_view cell, std::string_view held,
               bool decimal_comma) {
  if (cell == held) return true;
  switch (comparison) {
    case Comparison::kText:
      return false;
    case Comparison::kHexBytes: {
      const auto a = HexBytesOf(cell, decimal_comma);
      const auto b = HexBytesOf(held, decimal_comma);
      return a && b && *a == *b;
    }
    case Comparison::kWholeNumber: {
      const auto a = WholeNumberOf(cell, decimal_comma);
      const auto b = WholeNumberOf(held, decimal_comma);
      return a && b && *a == *b;
    }
  }
  return false;
}

// A value a row gives, changed or not: rows over the same bytes must give
// the same value, or applying the plan again would set the other one.
struct Given {
  int line = 0;
  std::string location;
  std::string cell;
  std::int64_t offset = 0;
  std::int64_t hertz = 0;
};

// A value to set: which field of which record, from which row.
struct Setting {
  int line = 0;
  std::string location;
  std::string cell;
  const ListedRecord* record = nullptr;
  ListedField field;
  std::int64_t hertz = 0;
};

// One row on its way through the column rules.
struct RowInJudgement {
  const PlanRow& row;
  const std::string& location_cell;
  const ListedRecord& record;
  std::vector<std::string> held;  // the record's row as the listing writes it
  // Each frequency column's value in turn, empty where the cell keeps it:
  // a location named again must ask for the same.
  std::vector<std::optional<std::int64_t>> values;
};

class PlanJudge {
 public:
  // How one column of the plan is judged in every row: a frequency column
  // sets its value; every other column the listing writes is read-only.
  struct ColumnRule {
    std::size_t plan_column = 0;
    std::size_t listing_column = 0;  // its place in the record's listing row
    std::string column;
    bool (PlanJudge::*judge)(RowInJudgement&, const ColumnRule&, std::string_view) = nullptr;
    FieldKind kind = FieldKind::kFrequency;     // the frequency a value column sets
    Comparison comparison = Comparison::kText;  // how a read-only cell is compared
  };

  PlanJudge(const PlanTable& plan, const FileListing& listing, const ByteImage& before)
      : plan_(plan), listing_(listing), before_(before) {
    for (const ListedRecord& record : listing_.records) {
      by_location_[LocationText(record.location)].push_back(&record);
      if (record.location.part == Location::Part::kNone) {
        units_[{record.location.unit, record.location.number}] = record.state;
      } else {
        units_.insert({{record.location.unit, record.location.number}, RecordState::kInUse});
      }
      for (const ListedField& field : record.fields) {
        if (!field.coding.derived) settable_kinds_.insert(field.kind);
      }
    }
  }

  std::vector<PlanProblem> problems;
  std::vector<Given> givens;
  std::vector<Setting> settings;

  void Judge() {
    if (!JudgeColumns()) return;
    for (const PlanRow& row : plan_.rows) JudgeRow(row);
    FindDisagreements();
  }

 private:
  void Refuse(int line, std::vector<std::string> subjects, PlanRefusal refusal) {
    problems.push_back({line, std::move(subjects), refusal});
  }

  // Every column must be one the listing writes; the location must be one.
  // The rows are judged whatever other column is unknown. Each other
  // column the listing writes gets its rule, in the plan's order.
  bool JudgeColumns() {
    for (std::size_t k = 0; k < plan_.columns.size(); ++k) {
      const std::string& column = plan_.columns[k];
      const std::size_t listed = ListingColumnIndex(column);
      if (listed == kListingColumns.size()) {
        Refuse(plan_.header_line, {column}, PlanRefusal::kUnknownColumn);
        continue;
      }
      if (column == "location") {
        location_column_ = k;
        continue;
      }
      const std::optional<FieldKind> sets = PlanValueKind(column);
      rules_.push_back({k, listed, column, sets ? &PlanJudge::SetValue : &PlanJudge::CheckReadOnly,
                        sets.value_or(FieldKind::kFrequency), ComparisonOf(column)});
    }
    if (!location_column_) {
      Refuse(plan_.header_line, {"location"}, PlanRefusal::kNoLocationColumn);
      return false;
    }
    return true;
  }

  bool KindApplies(FieldKind kind) const { return settable_kinds_.count(kind) != 0; }

  // What the editor says of a group the listing does not name: a number
  // outside its range is not a group number, a trunked system is refused
  // before its groups are looked at, and any other system of the file
  // simply holds no such group. Nothing for a location of no system the
  // file has, or of no group.
  std::optional<PlanRefusal> MissingGroupRefusal(const std::optional<Location>& location) const {
    if (!location || location->part != Location::Part::kGroup ||
        location->unit != Location::Unit::kSystem) {
      return std::nullopt;
    }
    const auto unit = units_.find({location->unit, location->number});
    if (unit == units_.end()) return std::nullopt;
    if (location->part_number < listing_.first_group_number ||
        location->part_number > listing_.last_group_number) {
      return PlanRefusal::kInvalidGroup;
    }
    if (unit->second == RecordState::kTrunked) return PlanRefusal::kTrunked;
    return PlanRefusal::kGroupNotFound;
  }

  void JudgeRow(const PlanRow& row) {
    const std::string& location_cell = row.cells[*location_column_];
    const std::optional<Location> location = ParseLocation(location_cell);
    const auto found = location ? by_location_.find(LocationText(*location)) : by_location_.end();
    if (found == by_location_.end()) {
      // A group the system does not hold gets the editor's own refusal.
      Refuse(row.line, {location_cell},
             MissingGroupRefusal(location).value_or(PlanRefusal::kNoSuchRecord));
      return;
    }
    if (found->second.size() > 1) {
      Refuse(row.line, {location_cell}, PlanRefusal::kTwoRecordsOneName);
      return;
    }
    RowInJudgement judged{row, location_cell, *found->second.front(), {}, {}};
    judged.held = ListingRow(judged.record, before_);
    bool passed = true;
    for (const ColumnRule& rule : rules_) {
      const std::string_view cell = TrimmedBlanks(row.cells[rule.plan_column]);
      if (!(this->*rule.judge)(judged, rule, cell)) passed = false;
    }
    if (!passed) return;

    // The same location named again must ask for the same values.
    const auto [earlier, first] =
        named_.emplace(LocationText(judged.record.location), judged.values);
    if (!first && earlier->second != judged.values) {
      Refuse(row.line, {location_cell}, PlanRefusal::kLocationTwice);
    }
  }

  // A read-only column: the cell must say what the file holds, as a value
  // where the column holds a number.
  bool CheckReadOnly(RowInJudgement& judged, const ColumnRule& rule, std::string_view cell) {
    if (SameValue(rule.comparison, cell, judged.held[rule.listing_column], plan_.semicolon)) {
      return true;
    }
    Refuse(judged.row.line, {judged.location_cell, rule.column + " " + std::string(cell)},
           PlanRefusal::kReadOnlyChanged);
    return false;
  }

  // A frequency column: an empty cell keeps the value; any other is read in
  // the plan's grammar, then judged as the editor judges the same text
  // typed, unless it is what the file already holds.
  bool SetValue(RowInJudgement& judged, const ColumnRule& rule, std::string_view cell) {
    if (cell.empty()) {
      judged.values.emplace_back();
      return true;
    }
    const auto refuse = [&](std::string subject, PlanRefusal refusal) {
      Refuse(judged.row.line, {judged.location_cell, std::move(subject)}, refusal);
      return false;
    };
    if (!KindApplies(rule.kind)) {
      return refuse(rule.column + " " + std::string(cell), PlanRefusal::kColumnNotApplicable);
    }
    const std::optional<ListedField> field = FindField(judged.record.fields, rule.kind);
    if (!field || field->coding.derived) {
      return refuse(std::string(cell), PlanRefusal::kNoSuchRecord);
    }
    const FieldReading reading = ReadField(*field, FieldBytes(before_, *field));
    const std::optional<std::int64_t> value =
        ParsePlanCell(cell, reading.decimals, plan_.semicolon);
    if (!value) return refuse(std::string(cell), PlanRefusal::kMalformedNumber);
    judged.values.push_back(value);
    givens.push_back({judged.row.line, judged.location_cell, std::string(cell), field->offset,
                      *value});
    // What the file already holds is no change, whatever it is.
    const bool inside = before_.Contains(field->offset, field->width);
    if (inside && reading.hertz == value) return true;
    if (const std::optional<PlanRefusal> refusal = JudgeTypedFrequency(judged.record, cell)) {
      return refuse(std::string(cell), *refusal);
    }
    settings.push_back({judged.row.line, judged.location_cell, std::string(cell), &judged.record,
                        *field, *value});
    return true;
  }

  // Records of several systems may lie over the same bytes: every row that
  // gives them a value, edited or not, must give the same one. (One
  // location named twice is told as such.)
  void FindDisagreements() {
    std::map<std::int64_t, const Given*> first_at;
    for (const Given& given : givens) {
      const auto [first, inserted] = first_at.emplace(given.offset, &given);
      if (!inserted && first->second->hertz != given.hertz &&
          first->second->location != given.location) {
        Refuse(given.line,
               {given.location, given.cell,
                "line " + std::to_string(first->second->line) + " sets " + first->second->cell},
               PlanRefusal::kRowsDisagree);
      }
    }
  }

  const PlanTable& plan_;
  const FileListing& listing_;
  const ByteImage& before_;
  std::map<std::string, std::vector<const ListedRecord*>> by_location_;
  std::set<FieldKind> settable_kinds_;
  // Each system or block the listing names, with the state of the system
  // itself where the listing gives it a line of its own.
  std::map<std::pair<Location::Unit, int>, RecordState> units_;
  std::optional<std::size_t> location_column_;
  std::vector<ColumnRule> rules_;  // every column but the location, in the plan's order
  std::map<std::string, std::vector<std::optional<std::int64_t>>> named_;
};

}  // namespace

std::optional<FieldKind> PlanValueKind(std::string_view column) {
  for (const FieldColumns& columns : kFieldColumns) {
    if (!columns.mhz.empty() && columns.mhz == column) return columns.kind;
  }
  return std::nullopt;
}

FrequencyReply TypedFrequencyReply(std::string_view typed) {
  std::string reply(typed);
  std::replace(reply.begin(), reply.end(), ',', '.');
  return JudgeFrequencyReply(reply);
}

std::optional<PlanRefusal> JudgeTypedFrequency(const ListedRecord& record, std::string_view typed) {
  if (record.state == RecordState::kTrunked) return PlanRefusal::kTrunked;
  if (record.state == RecordState::kPartlyOutside) return PlanRefusal::kPartlyOutside;
  switch (TypedFrequencyReply(typed).verdict) {
    case FrequencyVerdict::kBack:
    case FrequencyVerdict::kOutOfRange:
      return PlanRefusal::kOutOfRange;
    case FrequencyVerdict::kOffRaster:
      return PlanRefusal::kOffRaster;
    case FrequencyVerdict::kAccepted:
      break;
  }
  return std::nullopt;
}

std::string_view PlanRefusalText(PlanRefusal refusal) {
  switch (refusal) {
    case PlanRefusal::kOutOfRange:
      return TrimmedBlanks(kFrequencyOutOfRange);
    case PlanRefusal::kOffRaster:
      return TrimmedBlanks(kFrequencyOffRaster);
    case PlanRefusal::kTrunked:
      return TrimmedBlanks(kTrunkedSystem);
    case PlanRefusal::kInvalidGroup:
      return TrimmedBlanks(kInvalidGroup);
    case PlanRefusal::kGroupNotFound:
      return TrimmedBlanks(kGroupNotFound);
    case PlanRefusal::kNoSuchRecord:
      return "no such record in the file";
    case PlanRefusal::kTwoRecordsOneName:
      return "two records go by this name";
    case PlanRefusal::kPartlyOutside:
      return "the record lies partly outside the file";
    case PlanRefusal::kUnknownColumn:
      return "unknown column";
    case PlanRefusal::kNoLocationColumn:
      return "no location column";
    case PlanRefusal::kReadOnlyChanged:
      return "read-only column differs from the file";
    case PlanRefusal::kMalformedNumber:
      return "not a frequency in MHz";
    case PlanRefusal::kColumnNotApplicable:
      return "this file has no such frequency";
    case PlanRefusal::kLocationTwice:
      return "named on an earlier line with other values";
    case PlanRefusal::kRowsDisagree:
      return "another row sets the same bytes to another value";
    case PlanRefusal::kChangesOtherBytes:
      return "the value would change bytes read elsewhere";
  }
  return "";
}

std::string PlanProblemLine(std::string_view plan_name, const PlanProblem& problem) {
  std::string line(plan_name);
  if (problem.line > 0) line.append(" line ").append(std::to_string(problem.line));
  for (const std::string& subject : problem.subjects) line.append(": ").append(subject);
  line.append(": ").append(PlanRefusalText(problem.refusal));
  return line;
}

ByteReadings::ByteReadings(const FileListing& listing) {
  for (const ListedRecord& record : listing.records) {
    for (const ListedField& field : record.fields) {
      for (int k = 0; k < field.width; ++k) {
        readings_.push_back({field.offset + k, &record, &field, nullptr});
      }
    }
  }
  for (const StructureByte& byte : listing.structure) {
    readings_.push_back({byte.offset, nullptr, nullptr, &byte});
  }
  std::stable_sort(readings_.begin(), readings_.end());
}

namespace {

bool SameField(const ListedField& a, const ListedField& b) {
  return a.kind == b.kind && a.offset == b.offset && a.width == b.width;
}

}  // namespace

std::vector<std::uint8_t> ByteReadings::FieldBytesOf(const ListedRecord& record,
                                                     const ByteImage& image) {
  std::vector<std::uint8_t> bytes;
  for (const ListedField& field : record.fields) {
    for (int k = 0; k < field.width; ++k) bytes.push_back(image.ReadByte(field.offset + k));
  }
  return bytes;
}

std::vector<std::string> ByteReadings::OthersChanged(const ListedRecord& record,
                                                     const ByteImage& before,
                                                     const ByteImage& after) const {
  return OthersChanged(record, FieldBytesOf(record, before), after);
}

std::vector<std::string> ByteReadings::OthersChanged(const ListedRecord& record,
                                                     const std::vector<std::uint8_t>& was,
                                                     const ByteImage& after) const {
  std::set<std::int64_t> changed;
  std::size_t next = 0;
  for (const ListedField& field : record.fields) {
    for (int k = 0; k < field.width; ++k, ++next) {
      const std::int64_t at = field.offset + k;
      if (next < was.size() && after.Contains(at) && was[next] != after.ReadByte(at)) {
        changed.insert(at);
      }
    }
  }
  std::vector<std::string> others;
  const auto name = [&others](std::string text) {
    if (!Contains(others, text)) others.push_back(std::move(text));
  };
  for (const std::int64_t at : changed) {
    const auto first = std::lower_bound(readings_.begin(), readings_.end(), Reading{at});
    for (auto reading = first; reading != readings_.end() && reading->offset == at; ++reading) {
      if (reading->structure != nullptr) {
        name(StructureByteText(*reading->structure));
        continue;
      }
      if (reading->record == &record) continue;
      const bool same =
          std::any_of(record.fields.begin(), record.fields.end(),
                      [&](const ListedField& own) { return SameField(own, *reading->field); });
      if (!same) {
        name(LocationText(reading->record->location) + " " +
             std::string(FieldName(reading->field->kind)));
      }
    }
  }
  return others;
}

std::string OtherReadingsSubject(const std::vector<std::string>& others) {
  std::string subject = "also";
  for (std::size_t k = 0; k < others.size(); ++k) {
    subject.append(k == 0 ? " " : "; ").append(others[k]);
  }
  return subject;
}

std::string PrintablePlanText(std::string_view text) {
  const std::string printable = PrintableText(text);
  // U+061C, U+200E and U+200F, U+2028 to U+202E, U+2066 to U+2069, U+FEFF:
  // each reorders, breaks or hides what follows it on a terminal.
  const auto invisible = [](std::string_view at) -> std::size_t {
    const auto byte = [&at](std::size_t k) { return static_cast<unsigned char>(at[k]); };
    if (at.size() >= 2 && byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
    if (at.size() < 3) return 0;
    if (byte(0) == 0xE2 && byte(1) == 0x80 &&
        (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xA8 && byte(2) <= 0xAE))) {
      return 3;
    }
    if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 3;
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return 3;
    return 0;
  };
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t at = 0; at < printable.size();) {
    const std::size_t length = invisible(std::string_view(printable).substr(at));
    if (length == 0) {
      shown += printable[at++];
      continue;
    }
    for (std::size_t k = 0; k < length; ++k, ++at) {
      const auto byte = static_cast<unsigned char>(printable[at]);
      shown.append("\\x").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 0xF]);
    }
  }
  return shown;
}

PlanOutcome JudgePlan(const PlanTable& plan, const FileListing& listing, const ByteImage& before,
                      FrequencyStore store) {
  PlanJudge judge(plan, listing, before);
  judge.Judge();
  PlanOutcome outcome;
  outcome.problems = std::move(judge.problems);
  outcome.after = before;
  if (outcome.problems.empty() && !judge.settings.empty()) {
    // Each value is stored in turn; what a store changes beyond its own
    // record's fields (and the same fields seen from another system) is
    // refused, named, and nothing is set.
    const ByteReadings readings(listing);
    for (const Setting& setting : judge.settings) {
      const std::vector<std::uint8_t> was =
          ByteReadings::FieldBytesOf(*setting.record, outcome.after);
      store(outcome.after, setting.record->fields, setting.field.kind, setting.hertz);
      const std::vector<std::string> others =
          readings.OthersChanged(*setting.record, was, outcome.after);
      if (!others.empty()) {
        outcome.problems.push_back({setting.line,
                                    {setting.location, setting.cell, OtherReadingsSubject(others)},
                                    PlanRefusal::kChangesOtherBytes});
      }
    }
  }
  std::stable_sort(outcome.problems.begin(), outcome.problems.end(),
                   [](const PlanProblem& a, const PlanProblem& b) { return a.line < b.line; });
  if (!outcome.problems.empty()) {
    outcome.after = before;
    return outcome;
  }
  outcome.changes = ChangesBetween(before, outcome.after);
  return outcome;
}

}  // namespace rfretune
