#include "app/options.h"

#include <string_view>

#include "io/command_line.h"
#include "io/name_pattern.h"

namespace rfretune {
namespace {

struct OptionRow {
  std::string_view spelling;
  bool Options::*flag;
  bool value;
};

constexpr OptionRow kOptionTable[] = {
    {"--list", &Options::list, true},
    {"--dry-run", &Options::dry_run, true},
    {"-n", &Options::dry_run, true},
    {"--csv", &Options::csv, true},
    {"--no-backup", &Options::backup, false},
    {"--help", &Options::help, true},
    {"-h", &Options::help, true},
    {"--version", &Options::version, true},
};

// The one option that takes a value, the word after it.
constexpr std::string_view kApplyOption = "--apply";

const OptionRow* FindOption(std::string_view argument) {
  for (const OptionRow& row : kOptionTable) {
    if (row.spelling == argument) return &row;
  }
  return nullptr;
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  if (kSlashQuestionMarkAsksForHelp && arguments.size() == 1 && arguments[0] == "/?") {
    options.help = true;
    return options;
  }
  std::size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (argument.empty() || argument[0] != '-') break;
    if (argument == kApplyOption) {
      if (next + 1 >= arguments.size()) return UsageError{"--apply needs a plan and a file name"};
      options.plan = arguments[++next];
      continue;
    }
    const OptionRow* row = FindOption(argument);
    if (row == nullptr) return UsageError{"unknown option '" + argument + "'"};
    options.*(row->flag) = row->value;
  }
  const bool ended_by_dashes = next > 0 && arguments[next - 1] == "--";
  for (std::size_t k = next; k < arguments.size(); ++k) {
    if (!ended_by_dashes && (FindOption(arguments[k]) != nullptr || arguments[k] == kApplyOption)) {
      return UsageError{"option '" + arguments[k] +
                        "' must come before the file name (use -- before a name that holds it)"};
    }
    if (k > next) options.data_file_name += ' ';
    options.data_file_name += arguments[k];
  }
  if (options.help || options.version) return options;
  if (options.plan && options.list) {
    return UsageError{"--list and --apply cannot be used together"};
  }
  if (options.csv && !options.list && !options.dry_run) {
    return UsageError{"--csv goes with --list or --dry-run"};
  }
  if (options.plan) {
    if (options.data_file_name.empty()) return UsageError{"--apply needs a file name"};
    if (kProgramExpandsWildcards && HoldsWildcard(options.data_file_name)) {
      return UsageError{"--apply takes one file, not a name with * or ?"};
    }
    return options;
  }
  if (options.list && options.dry_run) {
    return UsageError{"--list and --dry-run cannot be used together"};
  }
  if ((options.list || options.dry_run) && options.data_file_name.empty()) {
    return UsageError{std::string(options.list ? "--list" : "--dry-run") + " needs a file name"};
  }
  // One listing or preview after another, without a file's name between
  // them, would read as one: each file is listed on its own.
  if ((options.list || options.dry_run) && kProgramExpandsWildcards &&
      HoldsWildcard(options.data_file_name)) {
    return UsageError{std::string(options.list ? "--list" : "--dry-run") +
                      " takes one file, not a name with * or ?"};
  }
  return options;
}

}  // namespace rfretune
