// The listing of a file laid out as a table of numbered systems, each with
// records found by group number (.910, .810, .DAT): the shape every such
// listing shares, from the system table to the record lines. A family says
// how its systems and records read; the lines and the bytes of structure are
// made here, in one order for every family.
#ifndef RFRETUNE_FORMATS_CORE_SYSTEM_LISTING_H_
#define RFRETUNE_FORMATS_CORE_SYSTEM_LISTING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/core/field.h"
#include "formats/core/listing.h"
#include "formats/core/location.h"
#include "formats/core/record_state.h"
#include "io/byte_image.h"

namespace rfretune {

// One record of a system, as the family's walk yields it.
struct SystemRecordRead {
  // The byte that holds the record's group number.
  std::int64_t group_number_offset = 0;
  int group_number = 0;
  // Every byte the program reads or writes in the record lies in the file.
  bool inside = false;
  std::vector<ListedField> fields;
};

// How one family's systems read.
struct SystemTableReading {
  int system_count = 0;
  // The group numbers the editor takes.
  int first_group_number = 0;
  int last_group_number = 0;
  // The state of system `number` (1 to system_count); puts the bytes the
  // walk reads on its way to the system's records (its entry, its group
  // count, its trunk marker), owned by `system`, in `structure`.
  std::function<SystemState(int number, const Location& system,
                            std::vector<StructureByte>& structure)>
      read_system;
  // Gives each record of system `number` to `visit`, in the file's order;
  // asked only of a system in use or trunked.
  std::function<void(int number, const std::function<void(SystemRecordRead)>& visit)> read_records;
};

// A line for each system that holds no records (and its state), one for a
// trunked system followed by its records, one for each record, and "no
// groups" for a system in use whose walk yields none.
FileListing ListSystemTable(std::string family, const ByteImage& bytes,
                            const SystemTableReading& reading);

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_SYSTEM_LISTING_H_
