#include "app/run_flow.h"

#include <cstring>

#include "app/extension_table.h"
#include "formats/core/handler.h"
#include "io/number_text.h"

namespace rfretune {
namespace {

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

constexpr const char* kNameQuestion =
    "Enter the full file name saved by the KW radio prg [name.ext]";

void PrintUsage(Console& console) {
  console.PrintLine("Usage: rfretune [FILE]");
  console.PrintLine("");
  console.PrintLine("Rewrites a radio data file in place, moving its stored frequencies into");
  console.PrintLine("the 902-928 MHz band in one batch pass, or, for TK-941 (.910) and .DAT");
  console.PrintLine("files, letting you set single frequencies in the Spotedit editor.");
  console.PrintLine("Without FILE the program asks for the name. Arguments are joined with");
  console.PrintLine("single blanks to form the name.");
  console.PrintLine("");
  console.PrintLine("Endings served (any case): " + KnownEndings());
  console.PrintLine("");
  console.PrintLine("Exit status: 0 when the file was processed, the editor session ended or");
  console.PrintLine("no name was given; 1 when the ending is unknown, the type is withdrawn,");
  console.PrintLine("the .DAT file is not supported, or the file cannot be opened or written.");
}

// The message for a file that could not be used, or could not be used to
// the end: each says what became of the file.
std::string FileErrorMessage(const FileError& error, const std::string& name, bool written) {
  const std::string shown = PrintableText(name);
  switch (error.kind) {
    case FileErrorKind::kNotFound:
      return "File " + shown + " not found";
    case FileErrorKind::kCannotOpen:
      return "Cannot open file " + shown + ": " + error.reason;
    case FileErrorKind::kCannotWrite:
      return "Cannot write to file " + shown + ": " + error.reason;
    case FileErrorKind::kInUse:
      return "File " + shown + " is in use by another program";
    case FileErrorKind::kCannotRead:
      return "Cannot read file " + shown + ": " + error.reason;
    case FileErrorKind::kChanged:
      return "File " + shown + " was " + error.reason + " by another program: " +
             (written ? "the last edit was not saved; the edits before it are in the file"
                      : "nothing was written to it");
    case FileErrorKind::kWriteFailed:
      return "Cannot write to file " + shown + ": " + error.reason +
             "; the file may now be partly converted";
    case FileErrorKind::kNotWritten:
      return error.reason + "; file " + shown + " was not changed";
  }
  return "";
}

std::string OutputFailure(int error) {
  return std::string("Cannot write to standard output: ") + std::strerror(error);
}

}  // namespace

int RunFlow(const std::vector<std::string>& arguments, Console& console, OutputSink& errors,
            FileCalls& file_calls) {
  const bool help = arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h");
  const bool version = arguments.size() == 1 && arguments[0] == "--version";
  if (help || version) {
    if (help) PrintUsage(console);
    if (version) console.PrintLine("rfretune " RFRETUNE_VERSION);
    console.Flush();
    if (const int error = console.OutputError()) {
      errors.Write(OutputFailure(error) + "\n");
      errors.Flush();
      return 1;
    }
    return 0;
  }

  console.ClearScreen();
  std::string data_file_name;
  for (const std::string& argument : arguments) {
    if (&argument != &arguments.front()) data_file_name += ' ';
    data_file_name += argument;
  }
  float change_count = 0;
  for (const char* line : kBanner) console.PrintLine(line);

  if (data_file_name.empty()) data_file_name = console.AskText(kNameQuestion);
  if (data_file_name.empty()) return 0;

  Handler handler = HandlerFor(FormatNumber(ExtensionKey(data_file_name)));
  DataFile data_file(file_calls);
  // Whatever was printed must have reached the screen, or wherever it was
  // sent, before the file is changed: if it cannot, the file stays as it was.
  data_file.SetBeforeFirstWrite([&console]() -> std::optional<FileError> {
    console.Flush();
    if (const int error = console.OutputError()) {
      return FileError{FileErrorKind::kNotWritten, OutputFailure(error)};
    }
    return std::nullopt;
  });
  HandlerContext context{console, data_file_name, change_count, data_file};
  HandlerResult result = handler(context);
  if (result.file_error) {
    data_file.Abandon();
  } else if (auto error = data_file.Close()) {
    result = HandlerResult::Failed(*error);
  }
  console.Flush();

  std::string message;
  if (result.file_error) {
    message = FileErrorMessage(*result.file_error, data_file_name, data_file.Written());
  } else if (const int error = console.OutputError()) {
    message = OutputFailure(error);
    if (data_file.Written())
      message += "; file " + PrintableText(data_file_name) + " was written in full";
    result.completed = false;
  }
  if (!message.empty()) {
    errors.Write(message + "\n");
    errors.Flush();
  }
  return result.completed ? 0 : 1;
}

}  // namespace rfretune
