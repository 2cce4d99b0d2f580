#include "formats/core/spotedit_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/core/frequency_reply.h"
#include "io/text_lines.h"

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

SpoteditFrame::SpoteditFrame(WorkContext& context, const SpoteditScreens& screens)
    : context_(context), screens_(screens) {}

bool SpoteditFrame::Run() {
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
  return !failed_;
}

void SpoteditFrame::ShowTitle(std::string_view rule_line) {
  console().ClearScreen();
  console().PrintEmptyLine();
  console().PrintLine(screens_.title_line);
  console().PrintLine(rule_line);
  console().PrintEmptyLine();
}

SpoteditFrame::Step SpoteditFrame::StartScreen() {
  ShowTitle(screens_.start_rule_line);
  return Step::kAskSystem;
}

SpoteditFrame::Step SpoteditFrame::AskSystem() {
  system_ = console().AskNumber(kSystemQuestion);
  // A fraction is refused like a number out of range: it names no entry of
  // the table and would read the bytes of two neighbouring entries.
  if (!(system_ >= 0 && system_ <= kSystemCount && system_ == std::floor(system_))) {
    console().PrintLine(kInvalidSystem);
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
      console().PrintText(kNotValidSystem);
      return Step::kAskSystem;
    case SpoteditSystem::kNoGroups:
      console().PrintText(kGroupNotFound);
      return Step::kAskSystem;
    case SpoteditSystem::kTrunked:
      console().PrintText(kTrunkedSystem);
      return Step::kAskSystem;
    case SpoteditSystem::kEditable:
      break;
  }
  return when_editable;
}

SpoteditFrame::Step SpoteditFrame::AskGroup() {
  group_ = console().AskNumber(kGroupQuestion);
  // Without more input the question would be asked for ever; the editor
  // ends as it does after 0 at the system question.
  if (console().InputEnded()) return Step::kEnd;
  if (!GroupNumberInRange(group_)) {
    console().PrintText(kInvalidGroup);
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
    console().PrintText(kGroupNotFound);
    return Step::kAskSystem;
  }
  record_ = *found;
  return Step::kFrequencyScreen;
}

SpoteditFrame::Step SpoteditFrame::FrequencyScreen() {
  ShowTitle(screens_.frequency_rule_line);
  console().PrintText(screens_.information_text);
  console().PrintNumber(system_);
  console().PrintText(kGroupLabel);
  console().PrintNumberLine(group_);
  console().PrintEmptyLine();
  DrawFrequencyLines(record_);
  console().PrintEmptyLine();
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
  if (!lead.empty()) console().PrintText(lead);
  const std::string reply = console().AskText(FrequencyPrompt(choice_.field));
  // The reply is judged and stored by its exact decimal value, so that what
  // is stored is what was typed: a reply that is not a plain decimal, or
  // lies between two steps, is refused rather than rounded.
  const FrequencyReply judged = JudgeFrequencyReply(reply);
  switch (judged.verdict) {
    case FrequencyVerdict::kBack:
      return choice_.asked ? Step::kFrequencyScreen : Step::kStartScreen;
    case FrequencyVerdict::kOutOfRange:
      console().PrintText(kFrequencyOutOfRange);
      return Step::kAskFrequency;
    case FrequencyVerdict::kOffRaster:
      console().PrintText(kFrequencyOffRaster);
      return Step::kAskFrequency;
    case FrequencyVerdict::kAccepted:
      break;
  }
  StoreFrequency(record_, choice_.field, judged.hundred_hertz);
  // Counted also when the new frequency equals the old one: the user asked
  // for it to be written.
  context_.change_count += 1;
  if (!context_.commit()) {
    failed_ = true;
    return Step::kEnd;
  }
  return Step::kRecheckSystem;
}

void SpoteditFrame::TellChangedStructure(const std::vector<StructureByte>& structure,
                                         const std::vector<std::uint8_t>& held) {
  if (!context_.notice) return;
  std::vector<std::string> changed;
  for (std::size_t k = 0; k < structure.size() && k < held.size(); ++k) {
    if (!image().Contains(structure[k].offset) ||
        image().ReadByte(structure[k].offset) == held[k]) {
      continue;
    }
    std::string name = StructureByteText(structure[k]);
    if (!Contains(changed, name)) {
      changed.push_back(std::move(name));
    }
  }
  if (changed.empty()) return;
  std::string text = "The frequency stored in system " + std::to_string(static_cast<int>(system_)) +
                     " group " + std::to_string(static_cast<int>(group_)) + " also changed";
  for (std::size_t k = 0; k < changed.size(); ++k) {
    text.append(k == 0 ? " " : "; ").append(changed[k]);
  }
  context_.notice(text + ".");
}

}  // namespace rfretune
