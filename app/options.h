// The command line: options first, then the words of the data file's name.
#ifndef RFRETUNE_APP_OPTIONS_H_
#define RFRETUNE_APP_OPTIONS_H_

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rfretune {

struct Options {
  bool list = false;
  bool dry_run = false;
  bool csv = false;
  bool backup = true;
  bool help = false;
  bool version = false;
  // --apply PLAN: the plan's name, "-" for standard input; empty without.
  std::optional<std::string> plan;
  // The remaining arguments joined with single blanks; empty when none.
  std::string data_file_name;
};

// What is wrong with a command line, in one line for standard error.
struct UsageError {
  std::string problem;
};

// Options come before the name; "--" ends them, so that a name may start
// with a dash. After the name, an argument spelled like an option is a
// mistake rather than a word of the name: options after the name are
// refused, not quietly taken into it. On Windows, /? alone asks for the
// usage, as --help does.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments);

}  // namespace rfretune

#endif  // RFRETUNE_APP_OPTIONS_H_
