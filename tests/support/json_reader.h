// A small strict JSON reader for the tests of the module's JSON answers:
// what it accepts is JSON as RFC 8259 writes it, nothing more, so that an
// answer the page's JSON.parse would refuse fails here too. Numbers keep
// their text, so that "935.0125" is compared as written.
#ifndef RFRETUNE_TESTS_SUPPORT_JSON_READER_H_
#define RFRETUNE_TESTS_SUPPORT_JSON_READER_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rfretune::testing {

struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  std::string text;  // a string's value, or a number as written
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // in the order written

  bool IsNull() const { return type == Type::kNull; }
  // The member of that name; a null value when there is none.
  const Json& operator[](std::string_view name) const;
  bool Has(std::string_view name) const;
};

// The value the text holds; nothing for text that is not exactly one JSON
// value (blanks around it allowed), or that names a member of an object
// twice.
std::optional<Json> ReadJson(std::string_view text);

}  // namespace rfretune::testing

#endif  // RFRETUNE_TESTS_SUPPORT_JSON_READER_H_
