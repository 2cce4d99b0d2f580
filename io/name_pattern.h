// Names with wildcards, * and ?, matched the way Windows users expect:
// pure text functions, so that they are tested on every system. Only the
// Windows program expands patterns (io/command_line.h); the file system
// part is io/matching_files.h.
#ifndef RFRETUNE_IO_NAME_PATTERN_H_
#define RFRETUNE_IO_NAME_PATTERN_H_

#include <cstddef>
#include <string_view>

namespace rfretune {

// True when the name holds * or ?, other than the ? of a leading \\?\ or
// \??\ (the prefixes of a Windows name that the system takes as it is).
bool HoldsWildcard(std::string_view name);

// Where the last part of the name begins: after its last \ or /, or after
// the drive of a name such as C:rad*.910; 0 when the name has no folder
// part.
std::size_t LastPartStart(std::string_view name);

// Whether two characters (Unicode code points) are taken as the same, as
// the file system compares names.
using SameCharacter = bool (*)(char32_t a, char32_t b);

// The same character, or the same ASCII letter in the other case. The
// Windows file system also takes other letters in either case
// (SameCharacterInFileNames, io/matching_files.h).
bool SameIgnoringAsciiCase(char32_t a, char32_t b);

// True when the whole name matches the pattern: * stands for any run of
// characters, none included, ? for exactly one character, and any other
// character for one that `same` takes as equal to it. Characters are
// UTF-8 sequences; a byte that does not belong to one is a character of
// its own. Nothing else is special: a dot is a character like any other,
// so *.910 does not match radio.9101, and *.* matches only names with a
// dot (unlike the system's own matching, which also takes names through
// their short 8.3 forms and gives the dot rules of MS-DOS).
bool MatchesNamePattern(std::string_view pattern, std::string_view name, SameCharacter same);

}  // namespace rfretune

#endif  // RFRETUNE_IO_NAME_PATTERN_H_
