/*
 * Lists a TK-941 or TK-940 KPG25D file system by system by filling a SystemTableReading with the
 * family's table bounds and two callbacks, then passing it to ListSystemTable. read_system marks
 * the table bytes that hold a system's entry pointer and group count, and returns the system's
 * state. read_records walks one system's records and reports each one. Both models share this walk
 * and differ only in the family name shown.
 */
#include "formats/kpg25d/kpg25d_listing.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/core/system_listing.h"
#include "formats/kpg25d/kpg25d_layout.h"

namespace rfretune {
namespace {

FileListing ListKpg25dFile(const ByteImage& bytes, std::string family) {
  using Role = StructureByte::Role;
  SystemTableReading reading;
  reading.system_count = kKpg25dSystemCount;
  reading.first_group_number = kKpg25dFirstGroupNumber;
  reading.last_group_number = kKpg25dLastGroupNumber;
  // Systems are numbered from 1, their slots in the table from 0.
  reading.read_system = [&](int number, const Location& system,
                            std::vector<StructureByte>& structure) {
    const int slot = number - 1;
    // A system's trunk marker is a byte of its first record's code, a field
    // of its own.
    structure.insert(structure.end(), {{Kpg25dPointerLowOffset(slot), system, Role::kSystemEntry},
                                       {Kpg25dPointerHighOffset(slot), system, Role::kSystemEntry},
                                       {Kpg25dGroupCountOffset(slot), system, Role::kGroupCount}});
    return Kpg25dSystemStateOf(bytes, ReadKpg25dSystemEntry(bytes, slot));
  };
  // Both lambdas capture `bytes` and the callbacks by reference, so `reading` is only good while
  // this call runs.
  reading.read_records = [&](int number, const std::function<void(SystemRecordRead)>& visit) {
    ForEachKpg25dSystemRecord(bytes, ReadKpg25dSystemEntry(bytes, number - 1),
                              [&](const Kpg25dRecord& record) {
                                // The reported offset points at the record's group-number byte,
                                // not at the record's start.
                                visit({record.offset + kKpg25dGroupNumberField, record.group_number,
                                       record.inside, record.Fields()});
                              });
  };
  return ListSystemTable(std::move(family), bytes, reading);
}

}  // namespace

std::optional<FileListing> ListTk941File(const ByteImage& bytes) {
  return ListKpg25dFile(bytes, "KPG25D file of a TK-941");
}

std::optional<FileListing> ListTk940File(const ByteImage& bytes) {
  return ListKpg25dFile(bytes, "KPG25D file of a TK-940");
}

}  // namespace rfretune
