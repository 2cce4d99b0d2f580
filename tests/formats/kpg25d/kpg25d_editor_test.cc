// Whole Spotedit dialogues through the TK-941 run, driven from scripts of
// typed lines, in both console modes, with the file compared byte for byte.
#include "formats/kpg25d/kpg25d_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/kpg25d/kpg25d.h"
#include "formats/kpg25d/kpg25d_fixtures.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::Lines;
using testing::RunType;
using testing::Transcript;
using testing::TypeRun;

// The screens' texts, written out here so that they are checked letter by
// letter; questions are written as {prompt} (see Transcript).
const std::string kModeQuestion = "{To enter Spotedit mode enter E, For Normal batch Hit Enter.}";
// Answering 0 or an empty line here ends the editor, and the dialogue cases use both. Any other
// answer is taken as a system number.
const std::string kSystemQuestion = "{Input a System number (1-32) or 0 to Quit}";
const std::string kGroupQuestion = "{Input a Group number}";
// This is asked again after every reply except 0. An accepted reply first shows the group screen
// with the new frequency. A reply of 0 shows kTitle and then the system question.
const std::string kFrequencyQuestion = "{Enter Freq: (902-928mhz) / 0 to Quit:}";
const std::string kTitle =
    "\n"
    "          RFRETUNE-Spotedit (TK-941) KPG25D data file. \n"
    "          -----------------------------------------  \n"
    "\n";
// This is always followed by kTitle, so a system answer such as 33, -1 or 1.5 clears the screen
// before the system question comes back.
const std::string kInvalidSystem = "Invalid system (1-32)\n";
// System 2 of the fixture, whose pointer bytes are 0x00 and 0xFF, draws this message. System 3,
// with 0xFF and 0x67, draws kGroupNotFound instead, straight after the system answer and without
// asking for a group.
const std::string kNotValidSystem = "Not a valid system! ";
const std::string kGroupNotFound = "Group Not found. ";
const std::string kTrunked = "Trunked System detected. ";
const std::string kInvalidGroup = "Invalid Group Number. ";
const std::string kOutOfRange = "Invalid Freq. out of range. ";
// Shown for 902.01 and 902.013, which lie inside the band but fall between 12.5 kHz steps.
const std::string kNotOnStep = "Invailid Freq. Not a 12.5kc step. ";

// The group screen: the title, then the group's frequency and talk-around.
std::string Info(const std::string& system, const std::string& group, const std::string& frequency,
                 char talk_around) {
  // The system and group numbers arrive with one leading space, as in " 1". Talk-around is 'N'
  // while flag bit 0x02 is set (flags 0x02, 0x0A, 0xFF) and 'Y' once that bit is clear (0x00,
  // 0x08, 0xFD).
  return kTitle + "        Current Freq. info for System -" + system + "  Group -" + group +
         "\n\n          Freq. : " + frequency + " Mhz.     Talk Around = " + talk_around + "\n\n";
}

// The whole TK-941 run around the editor's own transcript, given screen by
// screen.
std::string RunTranscript(const std::vector<std::string>& editor, int changes, bool interactive) {
  // The batch header and the mode question come before the first title. The run always ends with
  // the change count, so `changes` must equal the number of writes the run made.
  std::string text = "Processing data file for TK-941..\n" + kModeQuestion + kTitle;
  for (const std::string& screen : editor) text += screen;
  return Transcript(text + "Processing Complete. " + std::to_string(changes) + " Change(s) made.\n",
                    interactive);
}

// Record offsets of system 1: 278 (group 1), 297 (2), 316 (5), 335 (5),
// 354 (250), 373 (3).
Kpg25dImage EditorFixture() {
  // The file is 700 bytes, so its last offset is 699. Each system's records lie 19 bytes apart,
  // starting at the offset given to AddSystem.
  Kpg25dImage image(700);
  // A code is 441.4 MHz plus 12.5 kHz per step. For example, 36848 gives 4414000 + 125 × 36848 =
  // 9020000 units of 100 Hz, which is 902.0000 MHz.
  image.AddSystem(0, 278,
                  {
                      {1, 36848, 0x02},    // 902.0000, talk-around off
                      {2, 38296, 0x0A},    // 920.1000, talk-around off and bit 3
                      {5, 39489, 0x06},    // 935.0125, hidden by the next group 5
                      {5, 37648, 0x02},    // 912.0000
                      {250, 38928, 0xFF},  // 928.0000
                      {3, 44728, 0x00},    // 1000.5000
                  });
  // These two slots are empty by one pointer byte or the other. Their group counts are set only to
  // show that the counts are not what makes the editor reject them.
  image.SetPointerBytes(1, 0x00, 0xFF).SetGroupCount(1, 1);        // system 2
  image.SetPointerBytes(2, 0xFF, 0x67).SetGroupCount(2, 6);        // system 3
  // Code 0xFF10 in the first record makes the editor report system 4 as trunked instead of asking
  // for a group.
  image.AddSystem(3, 420, {{1, 0xFF10, 0x00}, {2, 38000, 0x00}});  // system 4, trunked
  // This pointer places the records before the start of the file, so any group asked for in system
  // 5 is not found.
  image.SetPointerBytes(4, 0xE9, 0x65).SetGroupCount(4, 3);        // system 5, pointer 26089
  // The group count is 0, so group 1 of system 6 is not found.
  image.AddSystem(5, 470, {});                                     // system 6, no groups
  // System 32: group 8's record would end its used bytes past offset 699.
  image.AddSystem(31, 680, {{7, 38000, 0x02}, {8, 38000, 0x02}});
  return image;
}

// The state one record should end in: the offset where the record starts, the code as passed to
// SetCode, and the flag byte.
struct Change {
  std::int64_t offset;
  int code;
  int flags;
};

// `editor` lists the screens in order. `writes` counts every accepted frequency, including a
// rewrite of the value already stored, and is also the change count the run should report.
struct DialogueCase {
  const char* name;
  const char* script;  // the answers after "E"
  std::vector<std::string> editor;
  std::vector<Change> changes;  // the records as they end up
  int writes = 0;
};

// Scripts are typed lines joined by "\n". The final answer needs no trailing newline.
const DialogueCase kDialogues[] = {
    {"QuitsAtOnce", "0", {kSystemQuestion}, {}},
    {"EmptySystemAnswerQuits", "\n", {kSystemQuestion}, {}},
    {"SystemOutOfRangeOrFractionalClearsTheScreen",
     "33\n-1\n1.5\n0",
     {kSystemQuestion, kInvalidSystem, kTitle, kSystemQuestion, kInvalidSystem, kTitle,
      kSystemQuestion, kInvalidSystem, kTitle, kSystemQuestion},
     {}},
    {"EmptySlotsAndTrunkedSystemAskAgain",
     "2\n3\n4\n0",
     {kSystemQuestion, kNotValidSystem, kSystemQuestion, kGroupNotFound, kSystemQuestion, kTrunked,
      kSystemQuestion},
     {}},
    {"SystemsWithoutTheGroup",
     "5\n1\n6\n1\n32\n8\n1\n99\n0",
     {kSystemQuestion, kGroupQuestion, kGroupNotFound, kSystemQuestion, kGroupQuestion,
      kGroupNotFound, kSystemQuestion, kGroupQuestion, kGroupNotFound, kSystemQuestion,
      kGroupQuestion, kGroupNotFound, kSystemQuestion},
     {}},
    {"GroupOutOfRangeAsksAgainOnTheSameLine",
     "1\n0\n251\n-3\n2.5\n0",
     {kSystemQuestion, kGroupQuestion, kInvalidGroup, kGroupQuestion, kInvalidGroup, kGroupQuestion,
      kInvalidGroup, kGroupQuestion, kGroupNotFound, kSystemQuestion},
     {}},
    {"WriteShowsTheGroupAgainWithTalkAroundOn",
     "1\n1\n920.1\n0\n0",
     {kSystemQuestion, kGroupQuestion, Info(" 1", " 1", " 902.0000", 'N'), kFrequencyQuestion,
      Info(" 1", " 1", " 920.1000", 'Y'), kFrequencyQuestion, kTitle, kSystemQuestion},
     {{278, 38296, 0x00}},
     1},
    {"DuplicateGroupNumberEditsTheLastRecord",
     "1\n5\n902.0125\n0\n0",
     {kSystemQuestion, kGroupQuestion, Info(" 1", " 5", " 912.0000", 'N'), kFrequencyQuestion,
      Info(" 1", " 5", " 902.0125", 'Y'), kFrequencyQuestion, kTitle, kSystemQuestion},
     {{335, 36849, 0x00}},
     1},
    {"SameFrequencyIsStillWrittenAndCounted",
     "1\n2\n920.1\n0\n0",
     {kSystemQuestion, kGroupQuestion, Info(" 1", " 2", " 920.1000", 'N'), kFrequencyQuestion,
      Info(" 1", " 2", " 920.1000", 'Y'), kFrequencyQuestion, kTitle, kSystemQuestion},
     {{297, 38296, 0x08}},
     1},
    {"RefusedRepliesAskForTheFrequencyAgain",
     "1\n1\n901.9875\n928.0125\n902.01\n902.013\n0\n0",
     {kSystemQuestion, kGroupQuestion, Info(" 1", " 1", " 902.0000", 'N'), kFrequencyQuestion,
      kOutOfRange, kFrequencyQuestion, kOutOfRange, kFrequencyQuestion, kNotOnStep,
      kFrequencyQuestion, kNotOnStep, kFrequencyQuestion, kTitle, kSystemQuestion},
     {}},
    {"SeveralWritesInOneSession",
     "1\n250\n928\n902\n0\n32\n7\n927.9875\n0\n0",
     {kSystemQuestion, kGroupQuestion, Info(" 1", " 250", " 928.0000", 'N'), kFrequencyQuestion,
      Info(" 1", " 250", " 928.0000", 'Y'), kFrequencyQuestion,
      Info(" 1", " 250", " 902.0000", 'Y'), kFrequencyQuestion, kTitle, kSystemQuestion,
      kGroupQuestion, Info(" 32", " 7", " 916.4000", 'N'), kFrequencyQuestion,
      Info(" 32", " 7", " 927.9875", 'Y'), kFrequencyQuestion, kTitle, kSystemQuestion},
     {{354, 36848, 0xFD}, {680, 38927, 0x00}},
     3},
    {"FrequencyOf1000MhzShowsThreeDecimals",
     "1\n3\n0\n0",
     {kSystemQuestion, kGroupQuestion, Info(" 1", " 3", " 1000.500", 'Y'), kFrequencyQuestion,
      kTitle, kSystemQuestion},
     {}},
};

// Makes gtest print a failing case by its name instead of its field values.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class Kpg25dSpoteditDialogue : public ::testing::TestWithParam<DialogueCase> {};

// Each script runs in both console modes. Both must produce the same screens as Transcript renders
// them, the same file bytes and the same change count.
TEST_P(Kpg25dSpoteditDialogue, ShowsEveryScreenAndWritesOnlyAcceptedFrequencies) {
  const DialogueCase& c = GetParam();
  Kpg25dImage expected = EditorFixture();
  // The expected file is the untouched fixture plus each listed record's final code and flags. Any
  // other byte the run changes makes the byte comparison fail.
  for (const Change& change : c.changes) expected.SetCode(change.offset, change.code, change.flags);
  const int count = c.writes;
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "interactive" : "piped");
    // The .910 name makes the run treat the bytes as a TK-941 file, and the leading "E" picks
    // Spotedit over the batch.
    const auto run =
        RunType(EditorFixture().Bytes(), ".910", std::string("E\n") + c.script, interactive);
    EXPECT_TRUE(run.result.completed);
    EXPECT_EQ(Lines(run.output), RunTranscript(c.editor, count, interactive));
    EXPECT_EQ(run.bytes, expected.Bytes());
    EXPECT_EQ(run.change_count, count);
  }
}

// Each test instance is named after its case's `name` field.
INSTANTIATE_TEST_SUITE_P(Dialogues, Kpg25dSpoteditDialogue, ::testing::ValuesIn(kDialogues),
                         [](const auto& info) { return std::string(info.param.name); });

// kBackToStart is the reply 0. It leaves the group and shows the title and then the system
// question.
enum class Reply { kAccepted, kOutOfRange, kNotOnStep, kBackToStart };

struct ReplyCase {
  const char* reply;
  Reply outcome;
  // The code an accepted reply should store. The record's flags become 0x00 at the same time.
  int code = 0;            // written, when accepted
  const char* shown = "";  // its display text
};

// Group 1 of system 1 (902.0000, talk-around off) gets one reply of each
// verdict; every form of reply is judged in the frame's own table.
TEST(Kpg25dSpotedit, ActsOnEachVerdictOfTheFrequencyReply) {
  // 902.0125 is one step above the stored 902.0000 and is code 36849. 902.00625 is half a step.
  // 901.9875 is one step below the band.
  const ReplyCase cases[] = {
      {"902.0125", Reply::kAccepted, 36849, " 902.0125"},
      {"902.00625", Reply::kNotOnStep},
      {"901.9875", Reply::kOutOfRange},
      {"0", Reply::kBackToStart},
  };
  for (const ReplyCase& c : cases) {
    for (bool interactive : {true, false}) {
      SCOPED_TRACE(std::string("reply \"") + c.reply + "\"" + (interactive ? " interactive" : ""));
      std::vector<std::string> editor = {kSystemQuestion, kGroupQuestion,
                                         Info(" 1", " 1", " 902.0000", 'N'), kFrequencyQuestion};
      Kpg25dImage expected = EditorFixture();
      int count = 0;
      switch (c.outcome) {
        case Reply::kAccepted:
          editor.push_back(Info(" 1", " 1", c.shown, 'Y'));
          editor.push_back(kFrequencyQuestion);
          // Acceptance clears the flags from 0x02 to 0x00, which is why the screen above shows
          // talk-around 'Y'.
          expected.SetCode(278, c.code, 0x00);
          count = 1;
          break;
        case Reply::kOutOfRange:
          editor.push_back(kOutOfRange);
          editor.push_back(kFrequencyQuestion);
          break;
        case Reply::kNotOnStep:
          editor.push_back(kNotOnStep);
          editor.push_back(kFrequencyQuestion);
          break;
        case Reply::kBackToStart:
          break;
      }
      // Every path leaves the group with 0 and then quits with 0 at the system question, so each
      // transcript ends the same way.
      editor.push_back(kTitle);
      editor.push_back(kSystemQuestion);
      const auto run = RunType(EditorFixture().Bytes(), ".910",
                               std::string("E\n1\n1\n") + c.reply + "\n0\n0", interactive);
      EXPECT_EQ(Lines(run.output), RunTranscript(editor, count, interactive));
      EXPECT_EQ(run.bytes, expected.Bytes());
      EXPECT_EQ(run.change_count, count);
    }
  }
}

// Input that stops at any question must still finish the run and print the report. Only the batch
// and a script that reaches an accepted frequency change anything.
TEST(Kpg25dSpotedit, EndsWhenInputEndsAtAnyQuestion) {
  const struct {
    const char* script;
    int changes;
  } cases[] = {
      {"", 1},  // the batch runs: group 5's 935.0125 record moves
      {"E", 0},
      {"E\n33", 0},
      {"E\n3", 0},
      {"E\n1", 0},
      {"E\n1\n0", 0},
      {"E\n1\n251", 0},
      {"E\n1\n99", 0},
      {"E\n1\n1", 0},
      {"E\n1\n1\n2000", 0},
      {"E\n1\n1\n902.013", 0},
      {"E\n1\n1\n920.1", 1},
  };
  for (const auto& c : cases) {
    for (bool interactive : {true, false}) {
      SCOPED_TRACE(std::string("script \"") + c.script + "\"" +
                   (interactive ? " interactive" : ""));
      const auto run = RunType(EditorFixture().Bytes(), ".910", c.script, interactive);
      EXPECT_TRUE(run.result.completed);
      EXPECT_EQ(run.change_count, c.changes);
      const std::string report =
          "Processing Complete. " + std::to_string(c.changes) + " Change(s) made.\n";
      const std::string output = Lines(run.output);
      // Asserting the length first keeps substr from starting before the beginning of the output.
      ASSERT_GE(output.size(), report.size());
      EXPECT_EQ(output.substr(output.size() - report.size()), report);
    }
  }
}

// With end of input at the group question, nothing follows that question but the report: no title
// and no new system question.
TEST(Kpg25dSpotedit, EndOfInputAtTheGroupQuestionEndsTheEditorAtOnce) {
  const auto run = RunType(EditorFixture().Bytes(), ".910", "E\n1", true);
  EXPECT_EQ(Lines(run.output),
            RunTranscript({kSystemQuestion, kGroupQuestion}, 0, /*interactive=*/true));
}

// Index 3 is the file when the first frequency reply arrives, and index 4 is the file when the
// next reply arrives. The write therefore lands between the two answers, not at the end of the
// run.
TEST(Kpg25dSpotedit, AcceptedFrequencyIsInTheFileBeforeTheNextQuestion) {
  const Bytes before = EditorFixture().Bytes();
  const Bytes after = EditorFixture().SetCode(278, 38296, 0x00).Bytes();
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive);
    // Answers awaited: mode, system, group, frequency, frequency, system.
    const auto run = RunType(before, ".910", "E\n1\n1\n920.1\n0\n0", interactive);
    ASSERT_EQ(run.file_at_each_answer.size(), 6u);
    EXPECT_EQ(run.file_at_each_answer[3], before);
    EXPECT_EQ(run.file_at_each_answer[4], after);
  }
}

// A system whose first record lies over the group counts of the table
// (90 to 99: group number, code, flags): the editor stores there as it
// always has, and says on standard error which counts the store changed.
TEST(Kpg25dSpotedit, AStoreOverTheTableIsToldApart) {
  // System 1's records start at offset 90 and 109, 19 bytes apart. Only the first record lies over
  // the table.
  Kpg25dImage image(400);
  image.AddSystem(0, 90, {{1, 38296, 0x02}, {2, 38296, 0x02}});
  // 915 MHz is code (9150000 − 4414000) / 125 = 37888.
  const TypeRun over = RunType(image.Bytes(), ".910", "E\n1\n1\n915\n0\n0\n");
  // The code goes from 38296 (0x9598) to 37888 (0x9400), changing both of its bytes, and the flags
  // go from 0x02 to 0x00. That makes three changed counts.
  EXPECT_EQ(over.errors,
            "The frequency stored in system 1 group 1 also changed system 19 group count; "
            "system 20 group count; system 27 group count.\n");
  // The store still counts as one change, whatever it overlays.
  EXPECT_EQ(over.change_count, 1);
  // Group 2's record at 109 lies past the table, so storing there reports nothing.
  const TypeRun clear = RunType(image.Bytes(), ".910", "E\n1\n2\n915\n0\n0\n");
  EXPECT_EQ(clear.errors, "");
  EXPECT_EQ(clear.change_count, 1);
}

}  // namespace
}  // namespace rfretune
