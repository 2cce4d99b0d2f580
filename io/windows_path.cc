#include "io/windows_path.h"

#include <cstddef>
#include <vector>

namespace rfretune {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The names between the separators; empty ones (from "\\" in the middle or
// a separator at the end) are left out.
std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) names.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

// Every name after the first `skip` is a name a file system looks up, and
// there is at least one.
bool FileNamesFollow(const std::vector<std::string_view>& names, std::size_t skip) {
  if (names.size() <= skip) return false;
  for (std::size_t i = skip; i < names.size(); ++i) {
    if (names[i] == "." || names[i] == "..") return false;
  }
  return true;
}

// "X:", the name of a drive.
bool IsDrive(std::string_view name) {
  return name.size() == 2 && IsAsciiLetter(name[0]) && name[1] == ':';
}

// Shares whose names reach pipes and mailslots, not files.
bool IsPipeShare(std::string_view share) {
  return SameIgnoringCase(share, "pipe") || SameIgnoringCase(share, "mailslot");
}

// Volume{01234567-89ab-cdef-0123-456789abcdef}
bool IsVolumeName(std::string_view name) {
  constexpr std::string_view kStart = "Volume{";
  return name.size() == kStart.size() + 37 &&
         SameIgnoringCase(name.substr(0, kStart.size()), kStart) && name.back() == '}';
}

}  // namespace

bool WindowsPathReachesADevice(std::string_view path) {
  const bool two_separators = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  // \\.\ and \\?\ (or \\. and \\? alone, the namespace itself), and \??\,
  // the system's own prefix, which CreateFileW passes on untouched.
  const bool nt_prefix = path.substr(0, 4) == "\\??\\";
  const bool device_prefix = two_separators && path.size() >= 3 &&
                             (path[2] == '.' || path[2] == '?') &&
                             (path.size() == 3 || IsSeparator(path[3]));
  if (!device_prefix && !nt_prefix) {
    // \\server\share\...: a file on a share, or a pipe or a mailslot.
    const std::vector<std::string_view> names = Names(path);
    return two_separators && names.size() >= 2 && IsPipeShare(names[1]);
  }
  const std::vector<std::string_view> names = Names(path.substr(3));
  if (names.empty()) return true;
  if (IsDrive(names[0])) return !FileNamesFollow(names, 1);
  // \\?\ and \??\ also reach files on a share or on a volume without a
  // drive letter; \\.\ reaches files only through a drive letter.
  const bool question_mark = nt_prefix || path[2] == '?';
  if (!question_mark) return true;
  if (SameIgnoringCase(names[0], "UNC")) {
    return names.size() < 3 || IsPipeShare(names[2]) || !FileNamesFollow(names, 3);
  }
  if (IsVolumeName(names[0])) return !FileNamesFollow(names, 1);
  return true;
}

}  // namespace rfretune
