#include "io/plan_text.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iostream>
#include <system_error>

namespace rfretune {
namespace {

namespace fs = std::filesystem;

std::string LimitText(std::size_t limit) {
  return limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                 : std::to_string(limit) + " bytes";
}

// Reads at most limit + 1 bytes: enough to tell that there are more.
std::optional<std::string> ReadBounded(std::istream& in, std::size_t limit, std::string& text) {
  text.clear();
  std::string buffer(64 * 1024, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) {
      text.clear();
      text.shrink_to_fit();
      return "larger than " + LimitText(limit);
    }
  }
  if (in.bad()) return "a read failed";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPlanText(const std::string& name, std::size_t limit,
                                        std::string& text) {
  if (name == "-") return ReadBounded(std::cin, limit, text);
  const fs::path path(std::u8string(name.begin(), name.end()));
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return "no such file";
  if (error) return error.message();
  if (status.type() == fs::file_type::directory) return "it is a folder";
  if (status.type() != fs::file_type::regular) return "not a regular file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "it cannot be opened";
  return ReadBounded(in, limit, text);
}

}  // namespace rfretune
