// What the users of each system expect of a console program's command line.
#ifndef RFRETUNE_IO_COMMAND_LINE_H_
#define RFRETUNE_IO_COMMAND_LINE_H_

namespace rfretune {

#if defined(_WIN32)
// No Windows shell expands * and ?, and no Windows file name can hold
// them: the program expands a name that holds them itself
// (io/matching_files.h).
inline constexpr bool kProgramExpandsWildcards = true;
// Windows programs give their usage for /?, as the system's own commands do.
inline constexpr bool kSlashQuestionMarkAsksForHelp = true;
#else
// The shell has expanded any wildcards before the program starts, and * and
// ? are characters that a file name may hold.
inline constexpr bool kProgramExpandsWildcards = false;
// /? names the file ? in the root folder.
inline constexpr bool kSlashQuestionMarkAsksForHelp = false;
#endif

}  // namespace rfretune

#endif  // RFRETUNE_IO_COMMAND_LINE_H_
