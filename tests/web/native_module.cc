// The page's module compiled natively, for tests/web/module_test.js, which
// holds the module compiled to WebAssembly to what this prints for the same
// calls.
//
//   rfretune_native_module CALL ARGUMENT...   one call; a file's bytes and
//                                             a plan are given by their path
//   rfretune_native_module                    calls read from standard input
//
// Calls and their arguments (BYTES is the data file, NAME the name the
// module is told, whose ending picks the type):
//   table NAME BYTES
//   list NAME BYTES CSV                       CSV: 0 or 1
//   preview NAME BYTES CSV
//   list-json NAME BYTES
//   preview-json NAME BYTES
//   convert NAME BYTES
//   set NAME BYTES LOCATION COLUMN VALUE
//   apply NAME BYTES PLAN_NAME PLAN DRY_RUN
//   too-large NAME
//   version
//   size-cap
//
// On standard input each call is a line with its count of words (the call
// included), then each word as a line with its size in bytes followed by
// that many bytes, BYTES and PLAN being the bytes themselves: one process
// serves a whole table of calls.
//
// For each call the output is one line
//   status S changed C text T bytes B
// then the T bytes of the text and the B bytes of the result, then a line
// end; "null" alone on its line when the module returned no result at all.
// A call that cannot be read ends the run with status 2.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "web/module.h"

namespace {

using Words = std::vector<std::string>;

std::optional<std::string> ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

const std::uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

void WriteText(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteResult(RfResult* result) {
  if (result == nullptr) {
    WriteText("null\n");
    return;
  }
  const std::size_t text_size = rf_text_size(result);
  const std::size_t bytes_size = rf_bytes_size(result);
  std::printf("status %d changed %d text %zu bytes %zu\n", rf_status(result), rf_changed(result),
              text_size, bytes_size);
  std::fwrite(rf_text(result), 1, text_size, stdout);
  if (bytes_size > 0) std::fwrite(rf_bytes(result), 1, bytes_size, stdout);
  WriteText("\n");
  rf_free(result);
}

// A plain text as a result of status 0, for rf_version and rf_size_cap.
void WritePlain(const std::string& text) {
  std::printf("status 0 changed 0 text %zu bytes 0\n", text.size());
  WriteText(text);
  WriteText("\n");
}

bool IsFlag(const std::string& word) { return word == "0" || word == "1"; }

// Makes one call; false when the words are not a call.
bool Call(const Words& words) {
  if (words.empty()) return false;
  const std::string& call = words[0];
  const std::size_t count = words.size();
  if (call == "version" && count == 1) {
    WritePlain(rf_version());
  } else if (call == "size-cap" && count == 1) {
    WritePlain(std::to_string(rf_size_cap()));
  } else if (call == "too-large" && count == 2) {
    WriteResult(rf_too_large(words[1].c_str()));
  } else if (call == "table" && count == 3) {
    WriteResult(rf_table(words[1].c_str(), Data(words[2]), words[2].size()));
  } else if (call == "list" && count == 4 && IsFlag(words[3])) {
    WriteResult(rf_list(words[1].c_str(), Data(words[2]), words[2].size(), words[3] == "1"));
  } else if (call == "preview" && count == 4 && IsFlag(words[3])) {
    WriteResult(rf_preview(words[1].c_str(), Data(words[2]), words[2].size(), words[3] == "1"));
  } else if (call == "list-json" && count == 3) {
    WriteResult(rf_list_json(words[1].c_str(), Data(words[2]), words[2].size()));
  } else if (call == "preview-json" && count == 3) {
    WriteResult(rf_preview_json(words[1].c_str(), Data(words[2]), words[2].size()));
  } else if (call == "convert" && count == 3) {
    WriteResult(rf_convert(words[1].c_str(), Data(words[2]), words[2].size()));
  } else if (call == "set" && count == 6) {
    WriteResult(rf_set(words[1].c_str(), Data(words[2]), words[2].size(), words[3].c_str(),
                       words[4].c_str(), words[5].c_str()));
  } else if (call == "apply" && count == 6 && IsFlag(words[5])) {
    WriteResult(rf_apply(words[1].c_str(), Data(words[2]), words[2].size(), words[3].c_str(),
                         words[4].data(), words[4].size(), words[5] == "1"));
  } else {
    return false;
  }
  return true;
}

// Reads one call's words from standard input; nullopt at the end of the
// input, and an empty list for input that is not a call.
std::optional<Words> ReadCall() {
  unsigned long count = 0;
  const int read = std::scanf("%lu", &count);
  if (read == EOF) return std::nullopt;
  if (read != 1 || std::getchar() != '\n' || count == 0 || count > 16) return Words{};
  Words words;
  for (unsigned long k = 0; k < count; ++k) {
    unsigned long long size = 0;
    if (std::scanf("%llu", &size) != 1 || std::getchar() != '\n' || size > (1ULL << 30)) {
      return Words{};
    }
    std::string word(size, '\0');
    if (std::fread(word.data(), 1, word.size(), stdin) != word.size()) return Words{};
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    Words words(argv + 1, argv + argc);
    // The file's bytes, and a plan, are named by their paths here.
    std::vector<std::size_t> paths;
    if (words[0] != "version" && words[0] != "size-cap" && words[0] != "too-large") {
      paths.push_back(2);
    }
    if (words[0] == "apply") paths.push_back(4);
    for (std::size_t index : paths) {
      if (index >= words.size()) break;
      std::optional<std::string> bytes = ReadFile(words[index]);
      if (!bytes) {
        std::fprintf(stderr, "cannot read %s\n", words[index].c_str());
        return 2;
      }
      words[index] = std::move(*bytes);
    }
    if (!Call(words)) {
      std::fprintf(stderr, "not a call: see the comment at the top of native_module.cc\n");
      return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  while (std::optional<Words> words = ReadCall()) {
    if (!Call(*words)) {
      std::fprintf(stderr, "not a call on standard input\n");
      return 2;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
