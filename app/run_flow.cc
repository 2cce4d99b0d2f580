/*
 * Turns the command line into one run: help or version, a plan, a listing or a preview, or the
 * interactive run of a data file. Options are parsed first, and a usage error ends the run with
 * status 2 before any file is read. Listings and previews read the file through PrintFromFile and
 * change nothing; a plan is read and parsed before the file, then judged and written through
 * RunChangingWork; the interactive run prints the banner, asks for a name when none was given, and
 * hands each file to RunDataFile. Where the program expands wildcards itself, a name holding one
 * runs once per matching file.
 */
#include "app/run_flow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/changing_run.h"
#include "app/extension_table.h"
#include "app/image_run.h"
#include "app/matching_runs.h"
#include "app/options.h"
#include "formats/core/listing.h"
#include "formats/core/plan_reader.h"
#include "io/command_line.h"
#include "io/name_pattern.h"
#include "io/number_text.h"
#include "io/plan_text.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

// Printed line by line, only on the interactive run, after the screen is cleared.
constexpr const char* kBanner[] = {
    "     RFRETUNE binary auto-converter, Kenwood 900MHz radios (c) rfretune project",
    "     Latest information: README.md of the rfretune project",
    "",
    "     Supports the following   : TK-431     (KPG16D)  ",
    "                                TK-941/940 (KPG25D) with Spotedit.",
    "                                TK-481/981 (KPG49D) with Spotedit.",
    "                                TK-481     (KPG35D) with Spotedit.",
    "                  (800mhz Only) TK-930/HD  (KPG5D)  ",
    "",
    "                     WINdows Ver. 7 support                         09-07-2011",
    "",
    "",
};

// Asked only when the command line gave no name; an empty answer ends the run with status 0.
constexpr const char* kNameQuestion =
    "Enter the full file name saved by the KW radio prg [name.ext]";

// Two lines are completed when printed: the endings line and the line holding the plan endings
// mark.
constexpr const char* kUsage[] = {
    "Usage: rfretune [OPTION...] [--] [FILE]",
    "",
    "Rewrites a radio data file in place, moving its stored frequencies into",
    "the 902-928 MHz band in one batch pass, or, for TK-941 (.910) and .DAT",
    "files, letting you set single frequencies in the Spotedit editor.",
    "Without FILE the program asks for the name. The words after the options",
    "are joined with single blanks to form the name.",
    "",
    "Before the first byte of the file changes, its bytes as they were are",
    "saved beside it as FILE.bak (or FILE.1.bak, FILE.2.bak, ... when taken).",
    "",
    "Options (before the name):",
    "  --list         print what FILE holds, record by record; changes nothing",
    "  -n, --dry-run  print what the batch would change in FILE, field by field;",
    "                 changes nothing and asks nothing",
    "  --apply PLAN   set the frequencies an edited --list --csv of FILE gives",
    "                 (PLAN, or - for standard input); PLAN_ENDINGS files;",
    "                 with --dry-run, print what it would change",
    "  --csv          with --list or --dry-run: print CSV for a spreadsheet",
    "  --no-backup    do not save FILE.bak before changing the file",
    "  -h, --help     print this help",
    "  --version      print the version",
    "  --             end of the options, for a name that starts with a dash",
    "",
    "Examples:",
    "  rfretune radio.910                converts, or edits after answering E",
    "  rfretune --dry-run radio.910      shows what the batch would change",
    "  rfretune --list --csv radio.DAT   the file's records as CSV",
    "  rfretune --apply plan.csv radio.DAT   sets the frequencies edited in it",
    "",
    "Endings served (any case): ",
    "",
    "Exit status:",
    "  0  done: the file was processed, the editor session ended, a listing or",
    "     preview was printed, or no name was given",
    "  1  the run could not do what was asked: unknown ending, withdrawn type,",
    "     unsupported .DAT file, a file or backup that could not be used or",
    "     written, output that could not be written, a plan refused",
    "  2  the command line is wrong",
};

// Where the usage names the endings that take a plan, from the table.
constexpr std::string_view kPlanEndingsMark = "PLAN_ENDINGS";

void PrintUsage(Console& console) {
  for (std::string_view line : kUsage) {
    // rfretune's prefix test: a line that starts with "Endings served" gets the known endings
    // appended.
    if (line.rfind("Endings served", 0) == 0) {
      console.PrintLine(std::string(line) + KnownEndings());
    } else if (const std::size_t at = line.find(kPlanEndingsMark); at != std::string_view::npos) {
      // Replaces only the first mark in a line with the endings that take a plan.
      console.PrintLine(std::string(line).replace(at, kPlanEndingsMark.size(), PlanEndings()));
    } else {
      console.PrintLine(line);
    }
  }
}

// A command line the program cannot follow: its problem, already printable,
// on standard error with the way to the help. Returns the exit status 2.
int ReportUsageError(OutputSink& errors, const std::string& problem) {
  // Every usage problem exits with status 2.
  WriteErrorLine(errors, "rfretune: " + problem + " (see rfretune --help)");
  return 2;
}

// --list and --dry-run. A preview's batch is the type's own batch, made in
// the bytes that were read.
int ListOrPreview(const Options& options, Console& console, OutputSink& errors,
                  FileCalls& file_calls) {
  const std::string& name = options.data_file_name;
  // An unknown ending is refused here, before PrintFromFile is called.
  if (FileTypeOfNameWith(name, &FileType::lister) == nullptr) {
    WriteErrorLine(errors, RefusalText(name));
    return 1;
  }
  return PrintFromFile(name, console, errors, file_calls,
                       [&](const ByteImage& bytes, std::string& text) {
                         // A listing when --list is given, otherwise the preview; the option rules
                         // refuse both together.
                         ImageRun run = options.list ? ListImage(name, bytes, options.csv)
                                                     : PreviewImage(name, bytes, options.csv);
                         text = std::move(run.text);
                         // The callback hands back the text and whether the work was done.
                         return run.done;
                       });
}

// One data file's run, from the choice of its file type to the last message.
int RunFile(const Options& options, const std::string& data_file_name, Console& console,
            OutputSink& errors, FileCalls& file_calls);

// --apply: the plan, then the file.
int ApplyPlan(const Options& options, Console& console, OutputSink& errors, FileCalls& file_calls);

}  // namespace

int RunFlow(const std::vector<std::string>& arguments, Console& console, OutputSink& errors,
            FileCalls& file_calls) {
  const std::variant<Options, UsageError> parsed = ParseOptions(arguments);
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    // The problem may quote an argument, so it is made printable first.
    return ReportUsageError(errors, PrintableText(usage->problem));
  }
  const Options& options = std::get<Options>(parsed);
  // Both may be given: the usage comes first, then the version, and the status is the one of
  // finishing the output.
  if (options.help || options.version) {
    if (options.help) PrintUsage(console);
    if (options.version) console.PrintLine("rfretune " RFRETUNE_VERSION);
    return FinishOutput(console, errors);
  }
  // A plan goes first, so --apply with --dry-run previews the plan rather than the batch.
  if (options.plan) return ApplyPlan(options, console, errors, file_calls);
  if (options.list || options.dry_run) return ListOrPreview(options, console, errors, file_calls);

  // Only the interactive run clears the screen.
  console.ClearScreen();
  std::string data_file_name = options.data_file_name;
  for (const char* line : kBanner) console.PrintLine(line);

  if (data_file_name.empty()) data_file_name = console.AskText(kNameQuestion);
  if (data_file_name.empty()) return 0;

  if constexpr (kProgramExpandsWildcards) {
    // Elsewhere the name is passed on as it stands.
    if (HoldsWildcard(data_file_name)) {
      return RunEachMatchingFile(data_file_name, console, errors, FindMatchingFiles,
                                 [&](const std::string& name) {
                                   return RunFile(options, name, console, errors, file_calls);
                                 });
    }
  }
  return RunFile(options, data_file_name, console, errors, file_calls);
}

namespace {

int RunFile(const Options& options, const std::string& data_file_name, Console& console,
            OutputSink& errors, FileCalls& file_calls) {
  // Status 0 only when the data file's run completed.
  return RunDataFile(data_file_name, options.backup, console, errors, file_calls).completed ? 0 : 1;
}

int ApplyPlan(const Options& options, Console& console, OutputSink& errors, FileCalls& file_calls) {
  const std::string& name = options.data_file_name;
  // A type without a store step gets a usage error, status 2.
  if (FileTypeOfNameWith(name, &FileType::store) == nullptr) {
    return ReportUsageError(errors, "--apply takes " + PlanEndings() +
                                        " files, whose frequencies are stored as frequencies");
  }
  const std::string plan_shown =
      *options.plan == "-" ? std::string("standard input") : PrintableText(*options.plan);
  std::string plan_text;
  // The read is bounded by kPlanMaxBytes; an error comes back as text.
  if (const std::optional<std::string> error =
          ReadPlanText(*options.plan, kPlanMaxBytes, plan_text)) {
    WriteErrorLine(errors, "Cannot read plan " + plan_shown + ": " + *error);
    return 1;
  }
  // The plan is parsed before the data file is opened, so a bad plan is refused without touching
  // the file.
  const std::variant<PlanTable, std::string> read = ReadPlan(plan_shown, plan_text);
  if (const auto* error = std::get_if<std::string>(&read)) {
    WriteErrorLine(errors, *error);
    return 1;
  }
  const PlanTable& plan = std::get<PlanTable>(read);
  // The dry run reads the file and changes nothing.
  if (options.dry_run) {
    return PrintFromFile(
        name, console, errors, file_calls, [&](const ByteImage& bytes, std::string& text) {
          ImageRun run = ApplyPlanToImage(name, bytes, plan, plan_shown, true, options.csv);
          text = std::move(run.text);
          return run.done;
        });
  }

  // Judged whole on the file as it is, under the lock the run holds; every
  // change is written at once, as the batch writes its changes, or none.
  // The report is printed once the changes are in the file.
  std::string report;
  const auto work = [&](WorkContext& context) {
    // Judged on the bytes read under the run's lock, with a plain report.
    ImageRun run = ApplyPlanToImage(name, context.image, plan, plan_shown, false, false);
    if (!run.done) {
      // A refusal's text is written only when there is some.
      if (!run.text.empty()) WriteErrorLine(errors, run.text);
      return false;
    }
    // The image is replaced only on success; returning false leaves it as it was.
    context.image = std::move(run.after);
    report = std::move(run.text);
    return true;
  };
  if (!RunChangingWork(name, options.backup, console, errors, file_calls, work).completed) {
    return 1;
  }
  // The report is printed only once the run has completed, so nothing is printed after a refusal.
  console.PrintText(report);
  return FinishOutput(console, errors);
}

}  // namespace
}  // namespace rfretune
