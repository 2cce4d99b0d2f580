#include "formats/kpg25d/kpg25d.h"

#include <optional>
#include <vector>

#include "formats/core/change_report.h"
#include "formats/core/spotedit_frame.h"
#include "formats/kpg25d/kpg25d_editor.h"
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
template <typename Target>
int RunBatch(Target& file, RecordRule rule) {
  std::vector<std::int64_t> offsets;
  ForEachKpg25dRecord(file, [&](const Kpg25dRecord& found) {
    if (found.inside) offsets.push_back(found.offset);
  });
  int moved_count = 0;
  for (const std::int64_t offset : offsets) {
    const auto moved = rule(ReadKpg25dRecord(file, offset).Bytes());
    if (!moved) continue;
    WriteKpg25dRecord(file, offset, *moved);
    ++moved_count;
  }
  return moved_count;
}

}  // namespace

bool ConvertTk941Image(ByteImage& image) {
  RunBatch(image, ConvertTk941Record);
  return true;
}

bool ConvertTk940Image(ByteImage& image) {
  RunBatch(image, ConvertTk940Record);
  return true;
}

HandlerResult Tk941Handler(HandlerContext& context) {
  Console& console = context.console;
  console.PrintLine("Processing data file for TK-941..");
  DataFile& file = context.data_file;
  if (auto error = file.Open(context.data_file_name)) return HandlerResult::Failed(*error);

  if (AskForSpotedit(console)) {
    if (auto error = Kpg25dSpotedit(console, file, context.change_count, context.notice)) {
      return HandlerResult::Failed(*error);
    }
  } else {
    context.change_count += static_cast<float>(RunBatch(file, ConvertTk941Record));
  }

  if (auto error = file.Close()) return HandlerResult::Failed(*error);
  PrintChangeReport(console, context.change_count);
  return HandlerResult::Completed();
}

HandlerResult Tk940Handler(HandlerContext& context) {
  Console& console = context.console;
  console.PrintLine("Processing data file for TK-940..");
  DataFile& file = context.data_file;
  if (auto error = file.Open(context.data_file_name)) return HandlerResult::Failed(*error);
  // The TK-940 keeps no count of its changes.
  RunBatch(file, ConvertTk940Record);
  if (auto error = file.Close()) return HandlerResult::Failed(*error);
  console.PrintLine("Process Complete");
  return HandlerResult::Completed();
}

}  // namespace rfretune
