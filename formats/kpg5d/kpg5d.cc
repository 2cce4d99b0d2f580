#include "formats/kpg5d/kpg5d.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/core/stored_numbers.h"
#include "formats/kpg5d/kpg5d_layout.h"
#include "formats/kpg5d/kpg5d_rules.h"
#include "io/data_file.h"

namespace rfretune {
namespace {

// Every code that lies wholly inside the file is found first, then each
// one in a source range is shifted and written back; a code in neither
// range keeps its bytes. A code the end of the file cuts through, and every
// code past it, is left alone: a short file keeps its length rather than
// being padded out with zero codes.
template <typename Target>
void ConvertKpg5dCodes(Target& file, const Kpg5dLayout& layout) {
  std::vector<Kpg5dCode> codes;
  ForEachKpg5dCode(file, layout, [&codes](const Kpg5dCode& code) {
    if (code.inside) codes.push_back(code);
  });
  for (const Kpg5dCode& code : codes) {
    const std::optional<Kpg5dCodeBytes> converted = ConvertKpg5dCode(SplitLe16(code.code));
    if (!converted) continue;
    file.WriteByte(code.offset, (*converted)[0]);
    file.WriteByte(code.offset + 1, (*converted)[1]);
  }
}

HandlerResult ConvertKpg5dFile(HandlerContext& context, Kpg5dModel model) {
  const Kpg5dLayout& layout = Kpg5dLayoutOf(model);
  context.console.PrintLine(layout.first_line);
  DataFile& file = context.data_file;
  if (std::optional<FileError> error = file.Open(context.data_file_name)) {
    return HandlerResult::Failed(*error);
  }
  ConvertKpg5dCodes(file, layout);
  if (std::optional<FileError> error = file.Close()) return HandlerResult::Failed(*error);
  context.console.PrintLine("Process Complete");
  return HandlerResult::Completed();
}

// The TK-931 types are no longer converted; their notice leaves the file
// alone, unopened, and the run counts as not done.
HandlerResult WithdrawnNotice(HandlerContext& context, std::span<const std::string_view> notice) {
  for (std::string_view line : notice) context.console.PrintLine(line);
  return HandlerResult::NotDone();
}

}  // namespace

HandlerResult Tk930Handler(HandlerContext& context) {
  return ConvertKpg5dFile(context, Kpg5dModel::kTk930);
}

HandlerResult Tk930HdHandler(HandlerContext& context) {
  return ConvertKpg5dFile(context, Kpg5dModel::kTk930Hd);
}

HandlerResult Tk931Handler(HandlerContext& context) {
  return WithdrawnNotice(context, kTk931Notice);
}

HandlerResult Tk931HdHandler(HandlerContext& context) {
  return WithdrawnNotice(context, kTk931HdNotice);
}

bool ConvertTk930Image(ByteImage& image) {
  ConvertKpg5dCodes(image, Kpg5dLayoutOf(Kpg5dModel::kTk930));
  return true;
}

bool ConvertTk930HdImage(ByteImage& image) {
  ConvertKpg5dCodes(image, Kpg5dLayoutOf(Kpg5dModel::kTk930Hd));
  return true;
}

}  // namespace rfretune
