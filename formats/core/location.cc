/*
 * Names a place in a file as words and reads it back. LocationText writes "system 5" or "system 1
 * record 5" from one word table, and ParseLocation accepts exactly that form from the same tables:
 * one blank between words, no sign and no leading zero, numbers within int. SystemRecordLocations
 * names each record of a system by group number when the editor would reach it there, and
 * otherwise by its position from 1.
 */
#include "formats/core/location.h"

#include <array>
#include <limits>
#include <utility>

namespace rfretune {
namespace {

constexpr std::array<std::pair<Location::Unit, std::string_view>, 3> kUnitWords = {{
    {Location::Unit::kSystem, "system"},
    {Location::Unit::kBlock, "block"},
    {Location::Unit::kRecord, "record"},
}};

// kNone has no word, so PartWord gives "" for it and ParseLocation never yields it from a word.
constexpr std::array<std::pair<Location::Part, std::string_view>, 4> kPartWords = {{
    {Location::Part::kGroup, "group"},
    {Location::Part::kRecord, "record"},
    {Location::Part::kSlot, "slot"},
    {Location::Part::kCode, "code"},
}};

std::string_view PartWord(Location::Part part) {
  for (const auto& [value, word] : kPartWords) {
    if (value == part) return word;
  }
  return "";
}

// The next blank-separated word of the text, taken from its front.
std::string_view TakeWord(std::string_view& text) {
  // With no blank left, the whole rest is the word and the text becomes empty. Two blanks in a row
  // give an empty word, which TakeNumber refuses.
  const std::size_t end = text.find(' ');
  const std::string_view word = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return word;
}

std::optional<int> TakeNumber(std::string_view& text) {
  const std::string_view word = TakeWord(text);
  // "0" is taken but "07" is refused. Digits past int's range are refused too: "2147483648" stops
  // at its last digit.
  if (word.empty() || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  long long value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

std::vector<Location> SystemRecordLocations(int system_number,
                                            const std::vector<GroupedRecord>& records,
                                            int first_group, int last_group) {
  std::vector<Location> locations;
  for (std::size_t at = 0; at < records.size(); ++at) {
    const GroupedRecord& record = records[at];
    // A record is named by group only when the editor sees it, it has a group number in range, and
    // no later seen record has the same number. If records 1 and 3 are both group 7, record 1 is
    // "record 1" and record 3 is "group 7".
    bool shown = record.seen_by_editor && record.group_number &&
                 *record.group_number >= first_group && *record.group_number <= last_group;
    for (std::size_t later = at + 1; shown && later < records.size(); ++later) {
      // Comparing the optionals means an absent number never matches a present one.
      shown = !(records[later].seen_by_editor && records[later].group_number == record.group_number);
    }
    Location location = SystemLocation(system_number);
    location.part = shown ? Location::Part::kGroup : Location::Part::kRecord;
    location.part_number = shown ? *record.group_number : static_cast<int>(at) + 1;
    locations.push_back(location);
  }
  return locations;
}

std::string_view UnitWord(Location::Unit unit) {
  for (const auto& [value, word] : kUnitWords) {
    if (value == unit) return word;
  }
  return "";
}

std::string LocationText(const Location& location) {
  std::string text(UnitWord(location.unit));
  text.append(1, ' ').append(std::to_string(location.number));
  if (location.part != Location::Part::kNone) {
    text.append(1, ' ').append(PartWord(location.part)).append(1, ' ');
    text.append(std::to_string(location.part_number));
  }
  return text;
}

std::optional<Location> ParseLocation(std::string_view text) {
  // Words are one blank apart; a blank at the end would be a word of none.
  if (text.empty() || text.back() == ' ') return std::nullopt;
  Location location;
  const std::string_view unit = TakeWord(text);
  bool known = false;
  for (const auto& [value, word] : kUnitWords) {
    if (word == unit) {
      location.unit = value;
      known = true;
    }
  }
  const std::optional<int> number = TakeNumber(text);
  if (!known || !number) return std::nullopt;
  location.number = *number;
  // A unit and number alone are a whole location.
  if (text.empty()) return location;
  const std::string_view part = TakeWord(text);
  for (const auto& [value, word] : kPartWords) {
    if (word == part) location.part = value;
  }
  const std::optional<int> part_number = TakeNumber(text);
  if (location.part == Location::Part::kNone || !part_number || !text.empty()) return std::nullopt;
  location.part_number = *part_number;
  return location;
}

}  // namespace rfretune
