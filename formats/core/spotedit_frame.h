// The Spotedit dialogue that both editable families run: pick a system, pick
// a group, see its frequencies, type a new one. The frame asks every
// question, judges every reply and keeps the count; a family supplies its
// screen texts and the hooks that read its file and store a reply.
#ifndef RFRETUNE_FORMATS_CORE_SPOTEDIT_FRAME_H_
#define RFRETUNE_FORMATS_CORE_SPOTEDIT_FRAME_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/core/listing.h"
#include "formats/core/record_state.h"
#include "formats/core/work_context.h"
#include "io/byte_image.h"
#include "io/console.h"

namespace rfretune {

inline constexpr std::string_view kSpoteditModeQuestion =
    "To enter Spotedit mode enter E, For Normal batch Hit Enter.";

// The refusals of a trunked system, of a number outside the group numbers
// and of a group the system does not hold; plans refuse with them too.
inline constexpr std::string_view kTrunkedSystem = "Trunked System detected. ";
inline constexpr std::string_view kInvalidGroup = "Invalid Group Number. ";
inline constexpr std::string_view kGroupNotFound = "Group Not found. ";

// Asks the mode question; true when the answer is exactly E or e.
bool AskForSpotedit(Console& console);

// A family's editor: the whole dialogue over the image. False when a
// commit failed and ended it.
using Editor = bool (*)(WorkContext& context);

// The texts of one family's screens.
struct SpoteditScreens {
  std::string_view title_line;
  std::string_view start_rule_line;      // under the title on the start screen
  std::string_view frequency_rule_line;  // under the title on the frequency screen
  std::string_view information_text;     // before the system number
};

// What the user chose on the frequency screen.
struct SpoteditChoice {
  enum Kind { kBack, kAgain, kField } kind = kBack;
  int field = 0;  // with kField: which frequency of the record
  // False when the family has one frequency and asked nothing: backing out
  // of the frequency question then leads to the start screen, not here.
  bool asked = true;
};

class SpoteditFrame {
 public:
  SpoteditFrame(WorkContext& context, const SpoteditScreens& screens);
  virtual ~SpoteditFrame() = default;
  SpoteditFrame(const SpoteditFrame&) = delete;
  SpoteditFrame& operator=(const SpoteditFrame&) = delete;

  // Runs the dialogue until the user gives system 0 or the input ends at
  // the group question. Every accepted frequency is stored, committed
  // before the next screen and adds 1 to the count; a failed commit ends
  // the dialogue and Run returns false. A store that changed bytes the walk
  // reads elsewhere (another system's header, in a file whose systems
  // overlap) is told to the context's notice; the dialogue stays as it is:
  // the editor has always written there.
  bool Run();

 protected:
  // A group record as the walk gives it: where it starts, and its number.
  struct GroupCandidate {
    std::int64_t record = 0;
    int group_number = 0;
  };
  using CandidateVisit = std::function<void(const GroupCandidate&)>;

  // --- Family hooks --------------------------------------------------------
  // Reads the entry of system `number` (1 to 32) and says what it leads to.
  virtual SpoteditSystem ReadSystem(int number) = 0;
  // Says again what the system last read leads to, after a write.
  virtual SpoteditSystem RecheckSystemAfterWrite() = 0;
  virtual bool GroupNumberInRange(float group) const = 0;
  // Visits, in file order, the records of the system last read that lie
  // wholly inside the file.
  virtual void ForEachGroupRecord(const CandidateVisit& visit) = 0;
  // Prints the lines that show the record's frequencies.
  virtual void DrawFrequencyLines(std::int64_t record) = 0;
  // Asks which frequency to change, if the family has more than one.
  virtual SpoteditChoice ChooseField() = 0;
  // The text printed before the frequency question, and its prompt.
  virtual std::string_view FrequencyLead(int field) const = 0;
  virtual std::string_view FrequencyPrompt(int field) const = 0;
  // Writes an accepted frequency, given exactly in hundreds of hertz.
  virtual void StoreFrequency(std::int64_t record, int field, std::int64_t hundred_hertz) = 0;

  Console& console() { return context_.console; }
  ByteImage& image() { return context_.image; }

  // For a family's store: whether anyone hears what a store changed, and
  // the telling of it, given the file's structure bytes and their values
  // before the store.
  bool Noticed() const { return static_cast<bool>(context_.notice); }
  void TellChangedStructure(const std::vector<StructureByte>& structure,
                            const std::vector<std::uint8_t>& held);

 private:
  enum class Step {
    kStartScreen,
    kAskSystem,
    kRecheckSystem,
    kAskGroup,
    kFindGroup,
    kFrequencyScreen,
    kAskFrequency,
    kEnd,
  };

  Step StartScreen();
  Step AskSystem();
  Step RecheckSystem();
  // Prints the refusal of a system that cannot be edited.
  Step AfterSystem(SpoteditSystem system, Step when_editable);
  Step AskGroup();
  Step FindGroup();
  Step FrequencyScreen();
  Step AskFrequency();
  void ShowTitle(std::string_view rule_line);

  WorkContext& context_;
  const SpoteditScreens screens_;

  float system_ = 0;
  float group_ = 0;
  std::int64_t record_ = 0;
  SpoteditChoice choice_;
  bool failed_ = false;
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_SPOTEDIT_FRAME_H_
