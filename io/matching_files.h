// The files that a name with wildcards stands for, found by the program
// itself where no shell expands wildcards (kProgramExpandsWildcards,
// io/command_line.h): on Windows only.
#ifndef RFRETUNE_IO_MATCHING_FILES_H_
#define RFRETUNE_IO_MATCHING_FILES_H_

#include <string>
#include <vector>

namespace rfretune {

struct MatchingFiles {
  // Each with the pattern's folder part as it was written before it.
  std::vector<std::string> names;
  // Why the folder could not be looked through (LastSystemError's number),
  // or 0. A folder that does not exist is no error: nothing matches there.
  int error = 0;
};

// The files of the pattern's folder whose names match its last part
// (MatchesNamePattern, io/name_pattern.h), letters compared in either case
// as the file system compares them, in the order of their names compared
// the same way (ordinal, ignoring case; names that differ only in case
// then in ordinal order). Only the long names count, never the short 8.3
// forms. Folders, and the hidden and system files that `dir` and cmd's
// `for` leave out too, are left out. Windows only.
MatchingFiles FindMatchingFiles(const std::string& pattern);

// Whether the file system takes the two characters as the same in a name:
// the same letter in either case, as CompareStringOrdinal ignoring case
// compares them. Windows only.
bool SameCharacterInFileNames(char32_t a, char32_t b);

}  // namespace rfretune

#endif  // RFRETUNE_IO_MATCHING_FILES_H_
