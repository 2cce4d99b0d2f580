#include "formats/core/plan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "formats/core/frequency_reply.h"
#include "formats/core/location.h"
#include "formats/core/spotedit_frame.h"

namespace rfretune {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// How a read-only column is compared with what the file holds: a
// spreadsheet rewrites what it takes for a number ("06" becomes "6"), so
// hexadecimal bytes and codes are compared as the values they spell.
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

// "41 9A", "6": the bytes, each one or two hexadecimal digits, separated by
// blanks; nothing for any other text.
std::optional<std::vector<int>> HexBytesOf(std::string_view text) {
  std::vector<int> bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    int value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] != ' '; ++at, ++digits) {
      const int digit = HexDigit(text[at]);
      if (digit < 0 || digits == 2) return std::nullopt;
      value = value * 16 + digit;
    }
    bytes.push_back(value);
  }
  return bytes;
}

std::optional<std::string> WholeNumberOf(std::string_view text) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  return std::string(text);
}

bool SameValue(Comparison comparison, std::string_view cell, std::string_view held) {
  if (cell == held) return true;
  switch (comparison) {
    case Comparison::kText:
      return false;
    case Comparison::kHexBytes: {
      const auto a = HexBytesOf(cell);
      const auto b = HexBytesOf(held);
      return a && b && *a == *b;
    }
    case Comparison::kWholeNumber: {
      const auto a = WholeNumberOf(cell);
      const auto b = WholeNumberOf(held);
      return a && b && *a == *b;
    }
  }
  return false;
}

// A value to set: which field of which record, from which row.
struct Setting {
  int line = 0;
  std::string location;
  std::string cell;
  const ListedRecord* record = nullptr;
  ListedField field;
  std::int64_t hertz = 0;
};

class PlanJudge {
 public:
  PlanJudge(const PlanTable& plan, const FileListing& listing, const ByteImage& before)
      : plan_(plan), listing_(listing), before_(before) {
    for (const ListedRecord& record : listing_.records) {
      by_location_[LocationText(record.location)].push_back(&record);
      units_.insert({record.location.unit, record.location.number});
      for (const ListedField& field : record.fields) {
        if (!field.coding.derived) settable_kinds_.insert(field.kind);
      }
    }
  }

  std::vector<PlanProblem> problems;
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
  // The rows are judged whatever other column is unknown.
  bool JudgeColumns() {
    for (std::size_t k = 0; k < plan_.columns.size(); ++k) {
      const std::string& column = plan_.columns[k];
      if (column == "location") location_column_ = k;
      if (std::find(kListingColumns.begin(), kListingColumns.end(), column) ==
          kListingColumns.end()) {
        Refuse(plan_.header_line, {column}, PlanRefusal::kUnknownColumn);
      }
    }
    if (!location_column_) {
      Refuse(plan_.header_line, {"location"}, PlanRefusal::kNoLocationColumn);
      return false;
    }
    return true;
  }

  bool KindApplies(FieldKind kind) const { return settable_kinds_.count(kind) != 0; }

  // Whether the listing has the system or block the location is part of.
  bool HasUnit(const Location& location) const {
    return units_.count({location.unit, location.number}) != 0;
  }

  void JudgeRow(const PlanRow& row) {
    const std::string& location_cell = row.cells[*location_column_];
    const std::optional<Location> location = ParseLocation(location_cell);
    const auto found = location ? by_location_.find(LocationText(*location)) : by_location_.end();
    if (found == by_location_.end()) {
      // A group number the system does not hold is the editor's own refusal.
      const bool group_of_a_system = location && location->part == Location::Part::kGroup &&
                                     location->unit == Location::Unit::kSystem &&
                                     HasUnit(*location);
      Refuse(row.line, {location_cell},
             group_of_a_system ? PlanRefusal::kInvalidGroup : PlanRefusal::kNoSuchRecord);
      return;
    }
    if (found->second.size() > 1) {
      Refuse(row.line, {location_cell}, PlanRefusal::kTwoRecordsOneName);
      return;
    }
    const ListedRecord& record = *found->second.front();
    const std::vector<std::string> held = ListingRow(record, before_);

    std::vector<std::optional<std::int64_t>> values;
    bool refused = false;
    for (std::size_t k = 0; k < plan_.columns.size(); ++k) {
      const std::string& column = plan_.columns[k];
      if (k == *location_column_) continue;
      const std::string_view cell = Trimmed(row.cells[k]);
      const auto listed = std::find(kListingColumns.begin(), kListingColumns.end(), column);
      if (listed == kListingColumns.end()) continue;  // refused with the header
      const std::string& held_cell =
          held[static_cast<std::size_t>(listed - kListingColumns.begin())];
      const std::optional<FieldKind> kind = PlanValueKind(column);
      if (!kind) {
        if (!SameValue(ComparisonOf(column), cell, held_cell)) {
          Refuse(row.line, {location_cell, column + " " + std::string(cell)},
                 PlanRefusal::kReadOnlyChanged);
          refused = true;
        }
        continue;
      }
      if (cell.empty()) {
        values.emplace_back();
        continue;
      }
      if (!KindApplies(*kind)) {
        Refuse(row.line, {location_cell, column + " " + std::string(cell)},
               PlanRefusal::kColumnNotApplicable);
        refused = true;
        continue;
      }
      const std::optional<ListedField> field = FindField(record.fields, *kind);
      if (!field || field->coding.derived) {
        Refuse(row.line, {location_cell, std::string(cell)}, PlanRefusal::kNoSuchRecord);
        refused = true;
        continue;
      }
      const bool inside = before_.Contains(field->offset, field->width);
      const FieldReading reading = ReadField(*field, FieldBytes(before_, *field));
      const std::optional<std::int64_t> value =
          ParsePlanFrequency(cell, reading.decimals, plan_.semicolon);
      if (!value) {
        Refuse(row.line, {location_cell, std::string(cell)}, PlanRefusal::kMalformedNumber);
        refused = true;
        continue;
      }
      values.push_back(value);
      // What the file already holds is no change, whatever it is.
      if (inside && reading.hertz == value) continue;
      if (const std::optional<PlanRefusal> refusal = JudgeTypedFrequency(record, cell)) {
        Refuse(row.line, {location_cell, std::string(cell)}, *refusal);
        refused = true;
        continue;
      }
      settings.push_back({row.line, location_cell, std::string(cell), &record, *field, *value});
    }
    if (refused) return;

    // The same location named again must ask for the same values.
    const auto [earlier, first] = named_.emplace(LocationText(record.location), values);
    if (!first && earlier->second != values) {
      Refuse(row.line, {location_cell}, PlanRefusal::kLocationTwice);
    }
  }

  // Records of several systems may lie over the same bytes: every row that
  // sets them must set the same value.
  void FindDisagreements() {
    std::map<std::int64_t, const Setting*> first_at;
    for (const Setting& setting : settings) {
      const auto [first, inserted] = first_at.emplace(setting.field.offset, &setting);
      if (!inserted && first->second->hertz != setting.hertz) {
        Refuse(setting.line,
               {setting.location, setting.cell,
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
  std::set<std::pair<Location::Unit, int>> units_;
  std::optional<std::size_t> location_column_;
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
      return Trimmed(kFrequencyOutOfRange);
    case PlanRefusal::kOffRaster:
      return Trimmed(kFrequencyOffRaster);
    case PlanRefusal::kTrunked:
      return Trimmed(kTrunkedSystem);
    case PlanRefusal::kInvalidGroup:
      return Trimmed(kInvalidGroup);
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

PlanOutcome JudgePlan(const PlanTable& plan, const FileListing& listing, const ByteImage& before,
                      FrequencyStore store) {
  PlanJudge judge(plan, listing, before);
  judge.Judge();
  PlanOutcome outcome;
  outcome.problems = std::move(judge.problems);
  std::stable_sort(outcome.problems.begin(), outcome.problems.end(),
                   [](const PlanProblem& a, const PlanProblem& b) { return a.line < b.line; });
  outcome.after = before;
  if (!outcome.problems.empty()) return outcome;
  for (const Setting& setting : judge.settings) {
    store(outcome.after, setting.record->fields, setting.field.kind, setting.hertz);
  }
  outcome.changes = ChangesBetween(before, outcome.after);
  return outcome;
}

}  // namespace rfretune
