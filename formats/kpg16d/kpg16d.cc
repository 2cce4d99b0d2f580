#include "formats/kpg16d/kpg16d.h"

#include <optional>
#include <vector>

#include "formats/core/stored_numbers.h"
#include "formats/kpg16d/kpg16d_layout.h"
#include "formats/kpg16d/kpg16d_rules.h"
#include "io/data_file.h"

namespace rfretune {
namespace {

// Shifts the slots of every in-use block. Every slot is found before any is
// changed, the way every batch works. A slot is touched only when all three
// of its bytes lie inside the file: a file cut short keeps its length and
// every byte of a slot it cuts through, rather than getting half a code
// converted or a flag byte appended past its end.
template <typename Target>
void ConvertTk431Blocks(Target& file) {
  std::vector<Kpg16dSlot> slots;
  ForEachKpg16dSlot(file, [&slots](const Kpg16dSlot& slot) {
    if (slot.Writable()) slots.push_back(slot);
  });
  for (const Kpg16dSlot& slot : slots) {
    const Le16Bytes code = SplitLe16(slot.code);
    const std::optional<Tk431SlotBytes> converted =
        ConvertTk431Slot({code[0], code[1], slot.flags});
    if (!converted) continue;
    const auto [low, high, flags] = *converted;
    file.WriteByte(slot.code_offset, low);
    file.WriteByte(slot.code_offset + 1, high);
    file.WriteByte(slot.flags_offset, flags);
  }
}

}  // namespace

bool ConvertTk431Image(ByteImage& image) {
  ConvertTk431Blocks(image);
  return true;
}

HandlerResult Tk431Handler(HandlerContext& context) {
  context.console.PrintLine("Processing data file for TK-431..");
  DataFile& file = context.data_file;
  if (std::optional<FileError> error = file.Open(context.data_file_name)) {
    return HandlerResult::Failed(*error);
  }
  ConvertTk431Blocks(file);
  if (std::optional<FileError> error = file.Close()) return HandlerResult::Failed(*error);
  context.console.PrintLine("Process Complete");
  return HandlerResult::Completed();
}

}  // namespace rfretune
