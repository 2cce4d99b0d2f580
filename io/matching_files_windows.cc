// The files matching a name with wildcards, found through FindFirstFileExW.
// The folder is read whole and every long name matched here, rather than
// the pattern handed to the system: its own matching also takes the short
// 8.3 names (rad*.910 would find radio.9101 through RADIO~1.910) and the
// dot rules of MS-DOS (*.* taking names without a dot).
#include <windows.h>

#include <algorithm>

#include "io/matching_files.h"
#include "io/name_pattern.h"
#include "io/wide_text.h"

namespace rfretune {
namespace {

// The UTF-16 form of one code point; its length.
int Utf16Of(char32_t code, wchar_t (&units)[2]) {
  if (code < 0x10000) {
    units[0] = static_cast<wchar_t>(code);
    return 1;
  }
  code -= 0x10000;
  units[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
  units[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  return 2;
}

// The name's order ignoring case, then, for names that differ only in case
// (which a case-sensitive folder may hold), with case.
bool ComesBefore(const std::wstring& a, const std::wstring& b) {
  const int length_a = static_cast<int>(a.size());
  const int length_b = static_cast<int>(b.size());
  const int ignoring_case = CompareStringOrdinal(a.data(), length_a, b.data(), length_b, TRUE);
  if (ignoring_case != CSTR_EQUAL) return ignoring_case == CSTR_LESS_THAN;
  return CompareStringOrdinal(a.data(), length_a, b.data(), length_b, FALSE) == CSTR_LESS_THAN;
}

}  // namespace

bool SameCharacterInFileNames(char32_t a, char32_t b) {
  if (a == b) return true;
  if (a > 0x10FFFF || b > 0x10FFFF) return false;
  wchar_t units_a[2];
  wchar_t units_b[2];
  const int length_a = Utf16Of(a, units_a);
  const int length_b = Utf16Of(b, units_b);
  return CompareStringOrdinal(units_a, length_a, units_b, length_b, TRUE) == CSTR_EQUAL;
}

MatchingFiles FindMatchingFiles(const std::string& pattern) {
  MatchingFiles found;
  const std::size_t last_part = LastPartStart(pattern);
  const std::string folder = pattern.substr(0, last_part);
  const std::string wanted = pattern.substr(last_part);
  std::wstring listing;
  // A folder part that is not UTF-8 names no folder, as such a name names
  // no file.
  if (!WideFromStrictUtf8(folder, listing)) return found;
  listing += L'*';

  WIN32_FIND_DATAW entry;
  const HANDLE search =
      FindFirstFileExW(listing.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      found.error = static_cast<int>(error);
    }
    return found;
  }
  constexpr DWORD kLeftOut =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  std::vector<std::wstring> names;
  do {
    if (entry.dwFileAttributes & kLeftOut) continue;
    if (MatchesNamePattern(wanted, Utf8FromWide(entry.cFileName), SameCharacterInFileNames)) {
      names.emplace_back(entry.cFileName);
    }
  } while (FindNextFileW(search, &entry));
  const DWORD ended_by = GetLastError();
  FindClose(search);
  if (ended_by != ERROR_NO_MORE_FILES) {
    found.error = static_cast<int>(ended_by);
    return found;
  }
  std::sort(names.begin(), names.end(), ComesBefore);
  for (const std::wstring& name : names) found.names.push_back(folder + Utf8FromWide(name));
  return found;
}

}  // namespace rfretune
