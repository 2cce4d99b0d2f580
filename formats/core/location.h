// Where a record lies, as its family names it: a system or block (or, for
// the files of codes, a record), and within it a group, record, slot or
// code. The listing, the preview and the CSV show a location as text made
// here, and a plan read back from a spreadsheet names records by that same
// text, which ParseLocation turns back into the value.
#ifndef RFRETUNE_FORMATS_CORE_LOCATION_H_
#define RFRETUNE_FORMATS_CORE_LOCATION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rfretune {

struct Location {
  enum class Unit { kSystem, kBlock, kRecord };
  enum class Part { kNone, kGroup, kRecord, kSlot, kCode };

  Unit unit = Unit::kSystem;
  int number = 0;
  Part part = Part::kNone;  // kNone: the whole system or block
  int part_number = 0;

  bool operator==(const Location&) const = default;
  // The same system or block, whatever the part.
  bool SameUnit(const Location& other) const {
    return unit == other.unit && number == other.number;
  }
};

inline Location SystemLocation(int number) { return {Location::Unit::kSystem, number}; }
inline Location BlockLocation(int number) { return {Location::Unit::kBlock, number}; }

// What names one record of a system that Spotedit edits by group number:
// the number its group number byte holds (none when the byte lies past the
// end of the file), and whether the editor sees the record at all (it sees
// only records wholly inside the file, of a system it offers).
struct GroupedRecord {
  std::optional<int> group_number;
  bool seen_by_editor = false;
};

// The locations of one system's records, in record order. A record is
// "system S group G" when it is the one the editor shows for group G: seen
// by the editor, G within the editor's range, and no later record seen by
// the editor with the same number (the editor shows the last). Every other
// record is "system S record N", N its place in the system from 1, so that
// no two records share a location and each "group G" names what the editor
// would change.
std::vector<Location> SystemRecordLocations(int system_number,
                                            const std::vector<GroupedRecord>& records,
                                            int first_group, int last_group);

// "system 1", "system 1 group 3", "system 3 record 7", "block 2 slot 4",
// "record 1 code 5".
std::string LocationText(const Location& location);
// The word for the unit: "system", "block" or "record".
std::string_view UnitWord(Location::Unit unit);
// The location the text names, exactly as LocationText writes it (numbers
// in decimal digits without sign or leading zeros); nothing for any other
// text.
std::optional<Location> ParseLocation(std::string_view text);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_LOCATION_H_
