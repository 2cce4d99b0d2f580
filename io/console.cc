/*
 * Drives the console dialogue over an abstract input and output. Each print advances column_
 * modulo the width. A question calls NextLineForAnswer to show the prompt (interactive only) and
 * fill pending_, parses one item from pending_, then FinishAnswer drops what was consumed:
 * interactive runs discard the typed line, while others keep its rest for the next question.
 */
#include "io/console.h"

#include "io/number_text.h"
#include "io/text_lines.h"

namespace rfretune {
namespace {

constexpr int kZoneWidth = 14;

}  // namespace

void WriteErrorLine(OutputSink& errors, std::string_view text) {
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Drops the CR of a CR LF, so kLineEnd is not written after a CR that is already there.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    errors.Write(line);
    errors.Write(kLineEnd);
    // A final LF ends the loop: "a\n" writes one line, not an extra empty one.
    if (end == std::string_view::npos || end + 1 == text.size()) break;
    text.remove_prefix(end + 1);
  }
  errors.Flush();
}

Console::Console(InputSource& input, OutputSink& output, ConsoleOptions options)
    : input_(input), output_(output), options_(options), column_(options.start_column) {
  // Keeps the modulo in PrintText from dividing by zero.
  if (options_.width < 1) options_.width = 80;
}

void Console::PrintText(std::string_view text) {
  output_.Write(text);
  // Wraps as the terminal does: at width 80, column 75 plus ten characters leaves column 5.
  column_ = static_cast<int>((column_ + text.size()) % static_cast<std::size_t>(options_.width));
}

void Console::PrintLine(std::string_view text) {
  PrintText(text);
  PrintEmptyLine();
}

void Console::PrintEmptyLine() {
  output_.Write(kLineEnd);
  column_ = 0;
}

void Console::PrintToNextZone(std::string_view text) {
  PrintText(text);
  // Column 20 gives zone 28, padded with 8 spaces; at width 80, column 56 gives zone 70, beyond
  // 65, so a line end is printed instead.
  const int zone = (column_ / kZoneWidth + 1) * kZoneWidth;
  if (zone > options_.width - 15) {
    PrintEmptyLine();
  } else {
    PrintText(std::string(static_cast<std::size_t>(zone - column_), ' '));
  }
}

void Console::PrintNumber(float value) { PrintText(NumberText(value)); }

void Console::PrintNumberLine(float value) { PrintLine(NumberText(value)); }

void Console::ClearScreen() {
  if (options_.output_is_terminal) {
    output_.ClearScreen();
    ++screens_cleared_;
  }
  column_ = 0;
}

bool Console::NextLineForAnswer(std::string_view prompt) {
  if (options_.interactive) {
    PrintText(prompt);
    PrintText("? ");
    output_.Flush();
    // Once input has ended nothing more is read: every answer is empty.
    if (!input_ended_ && !input_.ReadLine(pending_)) input_ended_ = true;
    if (input_ended_) pending_.clear();
    PrintEmptyLine();
    return !input_ended_;
  }
  if (!has_pending_) {
    output_.Flush();
    // A line is read only once the last one is used up; after the input ends, no read is tried
    // again.
    if (input_ended_ || !input_.ReadLine(pending_)) {
      input_ended_ = true;
      pending_.clear();
      return false;
    }
    has_pending_ = true;
  }
  return true;
}

void Console::FinishAnswer(std::size_t consumed) {
  if (options_.interactive) {
    pending_.clear();  // the rest of a typed line is discarded
    return;
  }
  // A comma leaves the rest of the line for the next question; an item that
  // ran to the end of the line uses the line up.
  const bool line_used_up =
      consumed >= pending_.size() && (pending_.empty() || pending_.back() != ',');
  pending_.erase(0, consumed);
  if (line_used_up) has_pending_ = false;
}

std::string Console::AskText(std::string_view prompt) {
  if (!NextLineForAnswer(prompt)) return "";
  std::size_t consumed = 0;
  std::string item = TextItem(pending_, &consumed);
  FinishAnswer(consumed);
  return item;
}

float Console::AskNumber(std::string_view prompt) {
  if (!NextLineForAnswer(prompt)) return 0;
  std::size_t consumed = 0;
  const std::string item = NumberItem(pending_, &consumed);
  FinishAnswer(consumed);
  return NumberItemValue(item);
}

}  // namespace rfretune
