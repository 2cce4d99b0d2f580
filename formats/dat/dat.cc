#include "formats/dat/dat.h"

#include <optional>
#include <string_view>
#include <vector>

#include "formats/core/change_report.h"
#include "formats/core/spotedit_frame.h"
#include "formats/dat/dat_editor.h"
#include "formats/dat/dat_layout.h"
#include "formats/dat/dat_rules.h"
#include "formats/dat/dat_texts.h"
#include "io/data_file.h"

namespace rfretune {
namespace {

// Moves the receive and transmit frequencies of every record of every
// present system by the variant's rules and marks KPG49D attributes of 51
// as 50; returns the number of frequencies moved.
template <typename Target>
int MoveDatFrequencies(Target& file, const DatVariantDescription& variant) {
  // The records are found before any is changed: in a garbled file whose
  // records lie over the group count table, a write would otherwise lead the
  // walk to records the file never had.
  std::vector<std::int64_t> origins;
  ForEachDatRecordOrigin(file, variant, [&](int, int, std::int64_t origin) {
    if (DatRecordInside(file, variant, origin)) origins.push_back(origin);
  });
  int moved_count = 0;
  for (const std::int64_t origin : origins) {
    for (DatRole role : kDatRoles) {
      // Read when its turn comes: a record may share bytes with one before.
      const std::int64_t start = DatFrequencyOffset(origin, role);
      // Bytes that keep their value are not rewritten, so that a file with
      // nothing to move is not touched at all.
      if (const auto moved = ConvertDatFrequency(variant, role,
                                                 {file.ReadByte(start + kDatMhzLowFromStart),
                                                  file.ReadByte(start + kDatMhzHighFromStart)})) {
        file.WriteByte(start + kDatMhzLowFromStart, (*moved)[0]);
        file.WriteByte(start + kDatMhzHighFromStart, (*moved)[1]);
        ++moved_count;
      }
      // The attribute is marked wherever a frequency was looked at, moved or
      // not, and is not counted as a change.
      MarkDatAttribute(file, variant, origin, role);
    }
  }
  return moved_count;
}

// The batch on the file, adding 1 to the change count for each frequency
// moved. Makes the changes durable, then prints the variant's report line;
// a file error is returned instead of the report.
std::optional<FileError> DatBatch(Console& console, DataFile& file,
                                  const DatVariantDescription& variant, float& change_count) {
  change_count += static_cast<float>(MoveDatFrequencies(file, variant));
  if (auto error = file.Flush()) return error;

  const DatVariantTexts& texts = DatTextsOf(variant);
  PrintChangeReport(console, change_count, texts.batch_report_first, texts.batch_report_second);
  return std::nullopt;
}

}  // namespace

bool ConvertDatImage(ByteImage& image) {
  const DatVariantDescription* variant = RecognizeDatVariant(image);
  if (variant == nullptr) return false;
  MoveDatFrequencies(image, *variant);
  return true;
}

HandlerResult DatHandler(HandlerContext& context) {
  Console& console = context.console;
  DataFile& file = context.data_file;
  if (auto error = file.Open(context.data_file_name)) return HandlerResult::Failed(*error);

  const DatVariantDescription* variant = RecognizeDatVariant(file);
  if (variant == nullptr) {
    // Nothing was written: only the two signature bytes were read.
    if (auto error = file.Close()) return HandlerResult::Failed(*error);
    for (std::string_view line : kDatNotSupported) console.PrintLine(line);
    return HandlerResult::NotDone();
  }

  console.PrintLine(DatTextsOf(*variant).processing_line);
  const std::optional<FileError> error =
      AskForSpotedit(console)
          ? DatSpotedit(console, file, *variant, context.change_count, context.notice)
          : DatBatch(console, file, *variant, context.change_count);
  if (error) return HandlerResult::Failed(*error);
  if (auto close_error = file.Close()) return HandlerResult::Failed(*close_error);
  return HandlerResult::Completed();
}

}  // namespace rfretune
