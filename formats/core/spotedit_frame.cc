#include "formats/core/spotedit_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/core/frequency_reply.h"

namespace rfretune {
namespace {

// Both files hold 32 systems, numbered from 1 on the console.
constexpr int kSystemCount = 32;

constexpr std::string_view kSystemQuestion = "Input a System number (1-32) or 0 to Quit";
constexpr std::string_view kGroupQuestion = "Input a Group number";
constexpr std::string_view kGroupLabel = "  Group -";

constexpr std::string_view kInvalidSystem = "Invalid system (1-32)";
constexpr std::string_view kNotValidSystem = "Not a valid system! ";

}  // namespace

bool AskForSpotedit(Console& console) {
  const std::string answer = console.AskText(kSpoteditModeQuestion);
  return answer == "E" || answer == "e";
}

SpoteditFrame::SpoteditFrame(Console& console, DataFile& file, float& change_count,
                             const SpoteditScreens& screens)
    : console_(console), file_(file), change_count_(change_count), screens_(screens) {}

std::optional<FileError> SpoteditFrame::Run() {
  Step step = Step::kStartScreen;
  while (step != Step::kEnd) {
    switch (step) {
      case Step::kStartScreen:
        step = StartScreen();
        break;
      case Step::kAskSystem:
        step = AskSystem();
        break;
      case Step::kRecheckSystem:
        step = RecheckSystem();
        break;
      case Step::kAskGroup:
        step = AskGroup();
        break;
      case Step::kFindGroup:
        step = FindGroup();
        break;
      case Step::kFrequencyScreen:
        step = FrequencyScreen();
        break;
      case Step::kAskFrequency:
        step = AskFrequency();
        break;
      case Step::kEnd:
        break;
    }
  }
  return file_error_;
}

void SpoteditFrame::ShowTitle(std::string_view rule_line) {
  console_.ClearScreen();
  console_.PrintEmptyLine();
  console_.PrintLine(screens_.title_line);
  console_.PrintLine(rule_line);
  console_.PrintEmptyLine();
}

SpoteditFrame::Step SpoteditFrame::StartScreen() {
  ShowTitle(screens_.start_rule_line);
  return Step::kAskSystem;
}

SpoteditFrame::Step SpoteditFrame::AskSystem() {
  system_ = console_.AskNumber(kSystemQuestion);
  // A fraction is refused like a number out of range: it names no entry of
  // the table and would read the bytes of two neighbouring entries.
  if (!(system_ >= 0 && system_ <= kSystemCount && system_ == std::floor(system_))) {
    console_.PrintLine(kInvalidSystem);
    return Step::kStartScreen;
  }
  if (system_ == 0) return Step::kEnd;
  return AfterSystem(ReadSystem(static_cast<int>(system_)), Step::kAskGroup);
}

SpoteditFrame::Step SpoteditFrame::RecheckSystem() {
  // After a write the same group is looked up again, so that the screen
  // shows what the file now holds.
  return AfterSystem(RecheckSystemAfterWrite(), Step::kFindGroup);
}

SpoteditFrame::Step SpoteditFrame::AfterSystem(SpoteditSystem system, Step when_editable) {
  switch (system) {
    case SpoteditSystem::kNotValid:
      console_.PrintText(kNotValidSystem);
      return Step::kAskSystem;
    case SpoteditSystem::kNoGroups:
      console_.PrintText(kGroupNotFound);
      return Step::kAskSystem;
    case SpoteditSystem::kTrunked:
      console_.PrintText(kTrunkedSystem);
      return Step::kAskSystem;
    case SpoteditSystem::kEditable:
      break;
  }
  return when_editable;
}

SpoteditFrame::Step SpoteditFrame::AskGroup() {
  group_ = console_.AskNumber(kGroupQuestion);
  // Without more input the question would be asked for ever; the editor
  // ends as it does after 0 at the system question.
  if (console_.InputEnded()) return Step::kEnd;
  if (!GroupNumberInRange(group_)) {
    console_.PrintText(kInvalidGroup);
    return Step::kAskGroup;
  }
  return Step::kFindGroup;
}

SpoteditFrame::Step SpoteditFrame::FindGroup() {
  // Every record is looked at, so of several records with the group number
  // the last is the one shown and edited.
  std::optional<std::int64_t> found;
  ForEachGroupRecord([&](const GroupCandidate& candidate) {
    if (static_cast<float>(candidate.group_number) == group_) found = candidate.record;
  });
  if (!found) {
    console_.PrintText(kGroupNotFound);
    return Step::kAskSystem;
  }
  record_ = *found;
  return Step::kFrequencyScreen;
}

SpoteditFrame::Step SpoteditFrame::FrequencyScreen() {
  ShowTitle(screens_.frequency_rule_line);
  console_.PrintText(screens_.information_text);
  console_.PrintNumber(system_);
  console_.PrintText(kGroupLabel);
  console_.PrintNumberLine(group_);
  console_.PrintEmptyLine();
  DrawFrequencyLines(record_);
  console_.PrintEmptyLine();
  choice_ = ChooseField();
  switch (choice_.kind) {
    case SpoteditChoice::kBack:
      return Step::kStartScreen;
    case SpoteditChoice::kAgain:
      return Step::kFrequencyScreen;
    case SpoteditChoice::kField:
      break;
  }
  return Step::kAskFrequency;
}

SpoteditFrame::Step SpoteditFrame::AskFrequency() {
  const std::string_view lead = FrequencyLead(choice_.field);
  if (!lead.empty()) console_.PrintText(lead);
  const std::string reply = console_.AskText(FrequencyPrompt(choice_.field));
  // The reply is judged and stored by its exact decimal value, so that what
  // is stored is what was typed: a reply that is not a plain decimal, or
  // lies between two steps, is refused rather than rounded.
  const FrequencyReply judged = JudgeFrequencyReply(reply);
  switch (judged.verdict) {
    case FrequencyVerdict::kBack:
      return choice_.asked ? Step::kFrequencyScreen : Step::kStartScreen;
    case FrequencyVerdict::kOutOfRange:
      console_.PrintText(kFrequencyOutOfRange);
      return Step::kAskFrequency;
    case FrequencyVerdict::kOffRaster:
      console_.PrintText(kFrequencyOffRaster);
      return Step::kAskFrequency;
    case FrequencyVerdict::kAccepted:
      break;
  }
  StoreFrequency(record_, choice_.field, judged.hundred_hertz);
  // Counted also when the new frequency equals the old one: the user asked
  // for it to be written.
  change_count_ += 1;
  if (auto error = file_.Flush()) {
    file_error_ = error;
    return Step::kEnd;
  }
  return Step::kRecheckSystem;
}

void SpoteditFrame::TellChangedStructure(const std::vector<StructureByte>& structure,
                                         const std::vector<std::uint8_t>& held) {
  if (!notice_) return;
  std::vector<std::string> changed;
  for (std::size_t k = 0; k < structure.size() && k < held.size(); ++k) {
    if (!file_.Contains(structure[k].offset) || file_.ReadByte(structure[k].offset) == held[k]) {
      continue;
    }
    std::string name = StructureByteText(structure[k]);
    if (std::find(changed.begin(), changed.end(), name) == changed.end()) {
      changed.push_back(std::move(name));
    }
  }
  if (changed.empty()) return;
  std::string text = "The frequency stored in system " + std::to_string(static_cast<int>(system_)) +
                     " group " + std::to_string(static_cast<int>(group_)) + " also changed";
  for (std::size_t k = 0; k < changed.size(); ++k) {
    text.append(k == 0 ? " " : "; ").append(changed[k]);
  }
  notice_(text + ".");
}

}  // namespace rfretune
