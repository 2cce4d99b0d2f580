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

// The options a rule speaks of, as bits of one set.
enum Given : unsigned {
  kList = 1u << 0,
  kDryRun = 1u << 1,
  kCsv = 1u << 2,
  kApply = 1u << 3,
};

unsigned GivenOf(const Options& options) {
  return (options.list ? kList : 0u) | (options.dry_run ? kDryRun : 0u) |
         (options.csv ? kCsv : 0u) | (options.plan ? kApply : 0u);
}

enum class Rule {
  kExcludes,    // refused together with any of `others`
  kNeedsOneOf,  // refused without any of `others`
  kNeedsName,   // refused without a file name
  // Refused with a name holding * or ?, where the program expands them
  // itself: one listing or preview after another, without a file's name
  // between them, would read as one, and a plan is meant for one file.
  kOneFile,
};

struct RuleRow {
  unsigned option;
  Rule rule;
  unsigned others;
  std::string_view problem;
};

// The rules that hold between options, in the order they are told: the
// first that a command line breaks is its problem. --help and --version
// are taken whatever else is given.
constexpr RuleRow kRuleTable[] = {
    {kList, Rule::kExcludes, kApply, "--list and --apply cannot be used together"},
    {kCsv, Rule::kNeedsOneOf, kList | kDryRun, "--csv goes with --list or --dry-run"},
    {kApply, Rule::kNeedsName, 0, "--apply needs a file name"},
    {kApply, Rule::kOneFile, 0, "--apply takes one file, not a name with * or ?"},
    {kList, Rule::kExcludes, kDryRun, "--list and --dry-run cannot be used together"},
    {kList, Rule::kNeedsName, 0, "--list needs a file name"},
    {kDryRun, Rule::kNeedsName, 0, "--dry-run needs a file name"},
    {kList, Rule::kOneFile, 0, "--list takes one file, not a name with * or ?"},
    {kDryRun, Rule::kOneFile, 0, "--dry-run takes one file, not a name with * or ?"},
};

bool Breaks(const RuleRow& row, unsigned given, const std::string& name) {
  if ((given & row.option) == 0) return false;
  switch (row.rule) {
    case Rule::kExcludes:
      return (given & row.others) != 0;
    case Rule::kNeedsOneOf:
      return (given & row.others) == 0;
    case Rule::kNeedsName:
      return name.empty();
    case Rule::kOneFile:
      return kProgramExpandsWildcards && HoldsWildcard(name);
  }
  return false;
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
  const unsigned given = GivenOf(options);
  for (const RuleRow& row : kRuleTable) {
    if (Breaks(row, given, options.data_file_name)) return UsageError{std::string(row.problem)};
  }
  return options;
}

}  // namespace rfretune
