/*
 * Lists a TK-930 or TK-930HD image code by code: the model picks the layout the walk follows, and
 * each code the walk finds becomes one record under the given family name.
 */
#include "formats/kpg5d/kpg5d_listing.h"

#include <string>

#include "formats/kpg5d/kpg5d_layout.h"
#include "formats/kpg5d/kpg5d_rules.h"

namespace rfretune {
namespace {

FileListing ListKpg5dFile(const ByteImage& bytes, Kpg5dModel model, std::string family) {
  FileListing listing{std::move(family), {}};
  ForEachKpg5dCode(bytes, Kpg5dLayoutOf(model), [&](const Kpg5dCode& code) {
    // Walk positions count from 0 but are shown from 1; a code that the file's end cuts off is
    // listed as partly outside.
    listing.records.push_back(
        {{Location::Unit::kRecord, code.record + 1, Location::Part::kCode, code.index + 1},
         code.inside ? RecordState::kInUse : RecordState::kPartlyOutside, code.Fields()});
  });
  return listing;
}

}  // namespace

std::optional<FileListing> ListTk930File(const ByteImage& bytes) {
  return ListKpg5dFile(bytes, Kpg5dModel::kTk930, "KPG5D file of a TK-930");
}

std::optional<FileListing> ListTk930HdFile(const ByteImage& bytes) {
  return ListKpg5dFile(bytes, Kpg5dModel::kTk930Hd, "KPG5D file of a TK-930HD");
}

}  // namespace rfretune
