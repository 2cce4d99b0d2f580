#include "app/extension_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "app/family_file_types.h"  // made from RFRETUNE_FAMILIES
#include "io/number_text.h"

namespace rfretune {
namespace {

constexpr std::size_t kFileTypeCount = [] {
  std::size_t count = 0;
  for (std::span<const FileType> family : kRegisteredFileTypes) count += family.size();
  return count;
}();

// Every family's file types in the order of their numbers, which is the
// order the usage text lists the endings in.
constexpr std::array<FileType, kFileTypeCount> kExtensionTable = [] {
  std::array<FileType, kFileTypeCount> table{};
  std::size_t next = 0;
  for (std::span<const FileType> family : kRegisteredFileTypes) {
    for (const FileType& type : family) table[next++] = type;
  }
  std::sort(table.begin(), table.end(),
            [](const FileType& a, const FileType& b) { return a.number < b.number; });
  return table;
}();

// A key that ExtensionKey can give: three characters, no lower-case letter.
constexpr bool IsKey(std::string_view ending) {
  return ending.size() == 3 &&
         std::none_of(ending.begin(), ending.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// What the lookups below rely on: keys that names can have, one row per key
// and per number, and 6 left to the fallback. (Whether each row has its
// batch or its refusal is checked by the tests that run every ending: a sanitizer build
// cannot compare a function's address with null at compile time.)
constexpr bool TableIsSound() {
  for (std::size_t k = 0; k < kExtensionTable.size(); ++k) {
    const FileType& row = kExtensionTable[k];
    if (!IsKey(row.ending) || row.number < 1 || row.number == kNotFoundFormatNumber) {
      return false;
    }
    for (std::size_t other = 0; other < k; ++other) {
      if (kExtensionTable[other].ending == row.ending ||
          kExtensionTable[other].number == row.number) {
        return false;
      }
    }
  }
  return true;
}
static_assert(TableIsSound(), "each key and number once, keys that names can have, 6 for none");

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string ExtensionKey(std::string_view data_file_name) {
  std::string key(data_file_name.substr(data_file_name.size() < 3 ? 0 : data_file_name.size() - 3));
  for (char& c : key) c = UpperAscii(c);
  return key;
}

int FormatNumber(std::string_view extension_key) {
  for (const FileType& row : kExtensionTable) {
    if (row.ending == extension_key) return row.number;
  }
  return kNotFoundFormatNumber;
}

const FileType* FileTypeFor(int format_number) {
  for (const FileType& row : kExtensionTable) {
    if (row.number == format_number) return &row;
  }
  return nullptr;
}

const FileType* FileTypeOfName(std::string_view data_file_name) {
  return FileTypeFor(FormatNumber(ExtensionKey(data_file_name)));
}

std::string PlanEndings() {
  std::vector<std::string> endings;
  for (const FileType& row : kExtensionTable) {
    if (row.store != nullptr) endings.emplace_back(1, '.').append(row.ending);
  }
  std::string text;
  for (std::size_t k = 0; k < endings.size(); ++k) {
    if (k > 0) text += k + 1 == endings.size() ? " and " : ", ";
    text += endings[k];
  }
  return text;
}

std::string NotFoundText(std::string_view data_file_name) {
  std::string name(data_file_name);
  for (char& c : name) c = UpperAscii(c);
  return "File " + PrintableText(name) + " not found";
}

std::vector<std::string> RefusalLines(std::string_view data_file_name) {
  const FileType* type = FileTypeOfName(data_file_name);
  if (type == nullptr) return {NotFoundText(data_file_name)};
  return {type->refusal.begin(), type->refusal.end()};
}

std::string KnownEndings() {
  std::string endings;
  for (const FileType& row : kExtensionTable) {
    if (!endings.empty()) endings += ", ";
    endings += row.ending;
  }
  return endings;
}

}  // namespace rfretune
