#include "formats/kpg25d/kpg25d.h"

#include <vector>

#include "formats/kpg25d/kpg25d_layout.h"
#include "formats/kpg25d/kpg25d_rules.h"

namespace rfretune {
namespace {

using RecordRule = std::optional<Kpg25dRecordBytes> (*)(const Kpg25dRecordBytes& bytes);

// Applies the rule to every record wholly inside the file; returns the
// number moved. The records are found before any is changed: in a garbled
// file whose records lie over the system table, a write would otherwise
// lead the walk to records the file never had. Each record is read when its
// turn comes, so one shared by two systems is moved once.
int RunBatch(ByteImage& image, RecordRule rule) {
  std::vector<std::int64_t> offsets;
  ForEachKpg25dRecord(image, [&](const Kpg25dRecord& found) {
    if (found.inside) offsets.push_back(found.offset);
  });
  int moved_count = 0;
  for (const std::int64_t offset : offsets) {
    const auto moved = rule(ReadKpg25dRecord(image, offset).Bytes());
    if (!moved) continue;
    WriteKpg25dRecord(image, offset, *moved);
    ++moved_count;
  }
  return moved_count;
}

}  // namespace

std::optional<int> ConvertTk941Image(ByteImage& image) {
  return RunBatch(image, ConvertTk941Record);
}

std::optional<int> ConvertTk940Image(ByteImage& image) {
  // The TK-940 keeps no count of its changes.
  RunBatch(image, ConvertTk940Record);
  return 0;
}

const RunForm* Tk941Form(const ByteImage&) {
  static constexpr RunForm kForm{"", kChangeCountReport};
  return &kForm;
}

const RunForm* Tk940Form(const ByteImage&) {
  static constexpr RunForm kForm{"", kProcessComplete};
  return &kForm;
}

}  // namespace rfretune
