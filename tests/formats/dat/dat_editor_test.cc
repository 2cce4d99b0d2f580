// Spotedit on .DAT files: whole dialogues in both console modes, the bytes
// each accepted frequency leaves in the file, every refusal, and the end of
// input at every question.
#include "formats/dat/dat_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dat/dat.h"
#include "formats/dat/dat_fixtures.h"
#include "tests/formats/dat/dat_test_support.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Lines;
using testing::Record;
using testing::RunType;
using testing::Transcript;
using testing::TypeRun;

// Short names for the two descriptions. Code tells them apart by address and SetAttribute by the
// image's content.
const DatVariantDescription& k49 = kKpg49dDescription;
const DatVariantDescription& k35 = kKpg35dDescription;

// The screens' texts, written out here so that they are checked letter by
// letter.
struct Screens {
  // The variant these texts belong to. Each dialogue test runs once per entry, in both console
  // modes.
  const DatVariantDescription* variant;
  std::string processing;
  std::string title;
  std::string start_rule;
  std::string frequency_rule;
  std::string information;
};

// The two variants differ in small spacing details: the start rule's trailing blanks and the
// blanks before "System" in the information line. A trimmed comparison would miss these
// differences.
const Screens kScreens[] = {
    {&k49, "Processing data file for TK-x81 built using KPG49D..",
     "          RFRETUNE-Spotedit (TK-x81) KPG49D data file. ",
     "          -----------------------------------------    ",
     "          -----------------------------------------    ",
     "        Current Freq. info for  System -"},
    {&k35, "Processing data file for TK-481 built using KPG35D..",
     "          RFRETUNE-Spotedit (TK-481) KPG35D data file. ",
     "          -----------------------------------------  ",
     "          -----------------------------------------    ",
     "        Current Freq. info for System -"},
};

// Shared by both variants. A short refusal message ends in a blank and is followed directly by the
// prompt asked again.
const std::string kAskSystem = "{Input a System number (1-32) or 0 to Quit}";
const std::string kAskGroup = "{Input a Group number}";
const std::string kAskRx = "Enter RX Freq: (902-928mhz) {}";
const std::string kAskTx = "Enter TX Freq: (902-928mhz) {}";

// What the editor prints before reading the mode. Every script starts with "E" to reach Spotedit.
std::string Opening(const Screens& s) {
  return s.processing + "\n{To enter Spotedit mode enter E, For Normal batch Hit Enter.}";
}

// Printed when the system question is asked afresh: at the start, after leaving a frequency
// screen, and after an out-of-range system number. Other system refusals repeat only kAskSystem.
std::string StartScreen(const Screens& s) {
  return "\n" + s.title + "\n" + s.start_rule + "\n\n" + kAskSystem;
}

// Shows the group's current receive and transmit frequencies with four decimals. It is redrawn
// after an accepted store and after an unknown choice such as x.
std::string FrequencyScreen(const Screens& s, const std::string& system, const std::string& group,
                            const std::string& receive, const std::string& transmit) {
  return "\n" + s.title + "\n" + s.frequency_rule + "\n\n" + s.information + " " + system +
         "  Group - " + group + "\n\n        Rx Freq. : " + receive +
         " "  // to the next print zone, column 28
         "        Tx Freq. : " +
         transmit + "\n\n{Enter R to change RX, T to change TX, or Q / Enter to Quit:}";
}

// The closing line. Its count matches what each test also checks through change_count.
std::string Report(const std::string& count) {
  return "Processing Complete. " + count + " Change(s) made.\n";
}

// System 1 holds group 1 and group 2 twice; system 2 is absent by its high
// byte, system 3 by its low byte, system 4 is trunked, the rest absent.
DatImage EditorFile(const DatVariantDescription& v) {
  // Records are given by group number, receive and transmit text, and optionally receive and
  // transmit attributes. The group-2 comment further down shows the fifth argument is the receive
  // attribute and the sixth the transmit attribute.
  DatImage image(v, 1024);
  // Group 2 appears twice. The dialogue edits the later record and leaves the first group-2 record
  // as it was.
  image.AddSystem(
      1, 200,
      {Record(v, 1, "935.1250", "896.1250", 51, 51), Record(v, 2, "902.0000", "902.0000", 51, 51),
       Record(v, 2, "910.5000", "911.5000", 50, 51)});
  image.SetEntry(2, 0, kDatAbsentSystemByte);
  image.SetEntry(3, kDatAbsentSystemByte, 0);
  // The trunked flag makes choosing system 4 draw "Trunked System detected.".
  image.AddSystem(4, 400, {Record(v, 1, "935.0000", "896.0000")}, /*trunked=*/true);
  return image;
}

// The code each variant stores for the frequencies the dialogues type.
DatFrequencyCode Code(const DatVariantDescription& v, const std::string& text) {
  static const struct {
    const char* text;
    DatFrequencyCode kpg49d;
    DatFrequencyCode kpg35d;
  } codes[] = {
      {"927.1250", {0x00, 0x25, 0x71, 0x92}, {0x50, 0x12, 0x27, 0x09}},
      {"928.0000", {0x00, 0x00, 0x80, 0x92}, {0x00, 0x00, 0x28, 0x09}},
      {"902.1250", {0x00, 0x25, 0x21, 0x90}, {0x50, 0x12, 0x02, 0x09}},
  };
  for (const auto& code : codes) {
    // Compares addresses, so only the k49 object itself selects the first column; any other
    // description gets the second.
    if (text == code.text) return &v == &k49 ? code.kpg49d : code.kpg35d;
  }
  // An unknown text fails the test but still returns an empty code, so the caller can finish
  // building its expectation.
  ADD_FAILURE() << "no code for " << text;
  return {};
}

void SetAttribute(DatImage& image, int record, DatRole role, std::uint8_t value) {
  // The variant is recognised by whether byte 4 of the image holds '9'. For a variant without
  // attributes the call leaves the image as it is, so one expectation serves both variants. The
  // record index always refers to system 1.
  const DatVariantDescription& v = image.Bytes()[4] == '9' ? k49 : k35;
  if (v.has_attributes)
    image.SetByte(DatAttributeOffset(image.RecordOrigin(1, record), role), value);
}

// E enters Spotedit, and 1 and 1 pick the group. R asks for receive, and 927.125 is stored and
// shown as 927.1250. The empty line leaves the frequency screen and 0 quits, which makes seven
// lines read in all.
TEST(DatSpoteditTest, ReceiveWriteWholeDialogue) {
  for (const Screens& s : kScreens) {
    for (bool interactive : {false, true}) {
      SCOPED_TRACE(std::string(s.variant->name) + (interactive ? " interactive" : ""));
      const DatImage before = EditorFile(*s.variant);
      const TypeRun run =
          RunType(before.Bytes(), ".DAT", "E\n1\n1\nR\n927.125\n\n0\n", interactive);
      EXPECT_TRUE(run.result.completed);
      EXPECT_EQ(Lines(run.output),
                Transcript(Opening(s) + StartScreen(s) + kAskGroup +
                               FrequencyScreen(s, "1", "1", "935.1250", "896.1250") + kAskRx +
                               FrequencyScreen(s, "1", "1", "927.1250", "896.1250") +
                               StartScreen(s) + Report("1"),
                           interactive));
      // Only the receive code and its attribute change.
      DatImage after = before;
      // Index 0 of system 1 is group 1, the record the dialogue chose.
      after.SetFrequency(1, 0, DatRole::kReceive, Code(*s.variant, "927.1250"));
      // An accepted store leaves attribute 50 on the field it wrote; group 1's receive attribute
      // was 51.
      SetAttribute(after, 0, DatRole::kReceive, 50);
      EXPECT_EQ(run.bytes, after.Bytes());
      EXPECT_EQ(run.change_count, 1);
      EXPECT_EQ(run.lines_read, 7);
    }
  }
}

TEST(DatSpoteditTest, RefusedSystemsAndGroupsChangeNothing) {
  for (const Screens& s : kScreens) {
    for (bool interactive : {false, true}) {
      SCOPED_TRACE(std::string(s.variant->name) + (interactive ? " interactive" : ""));
      const DatImage before = EditorFile(*s.variant);
      const TypeRun run =
          RunType(before.Bytes(), ".DAT", "E\n33\n1.5\n-1\n2\n3\n4\n5\n1\n0\n241\n2.5\n1\n9\n0\n",
                  interactive);
      // Numbers outside 1 to 32, fractions and negatives get the full start screen again. A valid
      // number whose system is absent or trunked gets a short message and the bare question.
      const std::string invalid_system = "Invalid system (1-32)\n" + StartScreen(s);
      // At the group question, "Invalid Group Number." asks for a group again. "Group Not found."
      // instead sends the dialogue back to the system question, as the replies 0, 241, 2.5 and 9
      // show.
      EXPECT_EQ(Lines(run.output),
                Transcript(Opening(s) + StartScreen(s) + invalid_system +  // 33
                               invalid_system +                            // 1.5
                               invalid_system +                            // -1
                               "Not a valid system! " + kAskSystem +       // 2: high byte 255
                               "Group Not found. " + kAskSystem +          // 3: low byte 255
                               "Trunked System detected. " + kAskSystem +  // 4
                               "Not a valid system! " + kAskSystem +       // 5
                               kAskGroup +                                 // 1
                               "Invalid Group Number. " + kAskGroup +      // 0
                               "Invalid Group Number. " + kAskGroup +      // 241
                               "Group Not found. " + kAskSystem +          // 2.5
                               kAskGroup +                                 // 1
                               "Group Not found. " + kAskSystem +          // 9
                               Report("0"),
                           interactive));
      // Refusals alone must leave the file byte for byte as it was.
      EXPECT_EQ(run.bytes, before.Bytes());
      EXPECT_EQ(run.change_count, 0);
    }
  }
}

TEST(DatSpoteditTest, LastOfDuplicateGroupsTransmitAndReceiveWrites) {
  for (const Screens& s : kScreens) {
    for (bool interactive : {false, true}) {
      SCOPED_TRACE(std::string(s.variant->name) + (interactive ? " interactive" : ""));
      const DatImage before = EditorFile(*s.variant);
      // At the TX question, 928.0125 and 901.9875 are out of range, and 902.12 and 902.5abc are
      // off the step; each is asked again. "abc" returns to the frequency screen without a
      // message. Lowercase t and r choose like T and R. The empty line after q, answered at the
      // system question, ends the editor.
      const TypeRun run = RunType(
          before.Bytes(), ".DAT",
          "E\n1\n2\nx\nT\n928.0125\n901.9875\n902.12\n902.5abc\nabc\nt\n928\nr\n902.12500\nq\n\n",
          interactive);
      const std::string group2 = "910.5000";
      EXPECT_EQ(Lines(run.output),
                Transcript(Opening(s) + StartScreen(s) + kAskGroup +
                               FrequencyScreen(s, "1", "2", "910.5000", "911.5000") +  // x
                               FrequencyScreen(s, "1", "2", "910.5000", "911.5000") +  // T
                               kAskTx + "Invalid Freq. out of range. " + kAskTx +
                               "Invalid Freq. out of range. " + kAskTx +
                               "Invailid Freq. Not a 12.5kc step. " + kAskTx +
                               "Invailid Freq. Not a 12.5kc step. " + kAskTx +  // abc
                               FrequencyScreen(s, "1", "2", "910.5000", "911.5000") + kAskTx +
                               FrequencyScreen(s, "1", "2", "910.5000", "928.0000") + kAskRx +
                               FrequencyScreen(s, "1", "2", "902.1250", "928.0000") +
                               StartScreen(s) + Report("2"),
                           interactive));
      // The later record of group 2 is edited; its receive attribute was 50
      // already, its transmit attribute 51 becomes 50.
      DatImage after = before;
      // Index 2 is the later group-2 record, the one whose frequencies the screen showed.
      after.SetFrequency(1, 2, DatRole::kTransmit, Code(*s.variant, "928.0000"))
          .SetFrequency(1, 2, DatRole::kReceive, Code(*s.variant, "902.1250"));
      // Only the transmit attribute is set, since the receive attribute already held 50.
      SetAttribute(after, 2, DatRole::kTransmit, 50);
      EXPECT_EQ(run.bytes, after.Bytes());
      // Two accepted stores, hence Report("2").
      EXPECT_EQ(run.change_count, 2);
    }
  }
}

// One reply of each verdict to either question, with the whole transcript
// and the bytes stored; every form of reply is judged in the frame's own
// table.
TEST(DatSpoteditTest, ActsOnEachVerdictOfTheFrequencyReply) {
  const std::string out_of_range = "Invalid Freq. out of range. ";
  const std::string off_raster = "Invailid Freq. Not a 12.5kc step. ";
  const struct {
    const char* reply;
    const char* stored;   // accepted: the frequency shown and stored
    std::string message;  // refused: shown before the question is asked again
  } cases[] = {
      // Stored by its value, not by the position of its digits (902.2500).
      {"902.12500", "902.1250", ""},
      {"928.0125", nullptr, out_of_range},
      {"902.12", nullptr, off_raster},
      // Back to the frequency screen at once, nothing stored.
      {"0", nullptr, ""},
  };
  const struct {
    const char* choice;
    DatRole role;
    const std::string& question;
  } questions[] = {{"R", DatRole::kReceive, kAskRx}, {"T", DatRole::kTransmit, kAskTx}};
  for (const auto& c : cases) {
    for (const auto& q : questions) {
      for (const Screens& s : kScreens) {
        for (bool interactive : {false, true}) {
          SCOPED_TRACE(std::string(s.variant->name) + " " + q.choice + " '" + c.reply + "'" +
                       (interactive ? " interactive" : ""));
          const DatImage before = EditorFile(*s.variant);
          // After the reply, empty answers leave the frequency question (when
          // refused), the frequency screen and the editor.
          const TypeRun run = RunType(
              before.Bytes(), ".DAT",
              std::string("E\n1\n1\n") + q.choice + "\n" + c.reply + "\n\n\n0\n", interactive);
          const std::string screen = FrequencyScreen(s, "1", "1", "935.1250", "896.1250");
          std::string after_reply;
          DatImage after = before;
          // When the reply is accepted, the redrawn screen shows the stored text in the chosen
          // column. The expected image takes the library's DatCode for that text plus attribute 50
          // on the chosen field.
          if (c.stored != nullptr) {
            const bool receive = q.role == DatRole::kReceive;
            after_reply = FrequencyScreen(s, "1", "1", receive ? c.stored : "935.1250",
                                          receive ? "896.1250" : c.stored);
            after.SetFrequency(1, 0, q.role, DatCode(*s.variant, c.stored));
            SetAttribute(after, 0, q.role, 50);
          } else if (!c.message.empty()) {
            after_reply = c.message + q.question + screen;
          } else {
            after_reply = screen;
          }
          EXPECT_EQ(Lines(run.output), Transcript(Opening(s) + StartScreen(s) + kAskGroup + screen +
                                                      q.question + after_reply + StartScreen(s) +
                                                      Report(c.stored != nullptr ? "1" : "0"),
                                                  interactive));
          EXPECT_EQ(run.bytes, after.Bytes());
          EXPECT_EQ(run.change_count, c.stored != nullptr ? 1 : 0);
        }
      }
    }
  }
}

TEST(DatSpoteditTest, EndOfInputAtEveryQuestionEndsTheEditor) {
  // Answers for: mode, system, group, choice, frequency, choice, frequency,
  // choice, system.
  const std::vector<std::string> answers = {"E", "1", "1", "R", "927.125", "T", "abc", "Q", "0"};
  // Each run cuts the script after the given number of answers. Whatever question meets the end of
  // input, the run completes and the output ends with the report.
  for (const DatVariantDescription* variant : kDatVariants) {
    for (bool interactive : {false, true}) {
      for (std::size_t given = 1; given <= answers.size(); ++given) {
        SCOPED_TRACE(std::string(variant->name) + " after " + std::to_string(given) +
                     (interactive ? " interactive" : ""));
        std::string script;
        for (std::size_t k = 0; k < given; ++k) script += answers[k] + "\n";
        const TypeRun run = RunType(EditorFile(*variant).Bytes(), ".DAT", script, interactive);
        EXPECT_TRUE(run.result.completed);
        const std::string output = Lines(run.output);
        // The store happens at the fifth answer, 927.125, so the report says 1 from five answers
        // onward.
        const std::string report = Report(given >= 5 ? "1" : "0");
        // Guards substr against an output shorter than the report.
        ASSERT_GE(output.size(), report.size());
        EXPECT_EQ(output.substr(output.size() - report.size()), report);
        // lines_read equal to the answers given shows that none is skipped or read twice.
        EXPECT_EQ(run.lines_read, static_cast<int>(given));
      }
    }
  }
}

TEST(DatSpoteditTest, EndOfInputAtTheGroupQuestionEndsLikeZero) {
  for (const Screens& s : kScreens) {
    for (bool interactive : {false, true}) {
      const DatImage before = EditorFile(*s.variant);
      const TypeRun run = RunType(before.Bytes(), ".DAT", "E\n1\n", interactive);
      // End of input while a group is being asked goes straight to the report, without a second
      // system question.
      EXPECT_EQ(Lines(run.output),
                Transcript(Opening(s) + StartScreen(s) + kAskGroup + Report("0"), interactive));
      EXPECT_EQ(run.bytes, before.Bytes());
      EXPECT_TRUE(run.result.completed);
    }
  }
}

TEST(DatSpoteditTest, RecordsNotWhollyInsideTheFileAreNotFound) {
  for (const Screens& s : kScreens) {
    DatImage image(*s.variant, 1024);
    image.AddSystem(1, 200,
                    {Record(*s.variant, 1, "935.1250", "896.1250"),
                     Record(*s.variant, 2, "935.1250", "896.1250")});
    // The file ends one byte short of the last used byte of group 2.
    image.Resize(232 + 31 + DatRecordUsedSize(*s.variant) - 1);
    // The script tries group 2, falls back to the system question, then picks group 1, leaves its
    // screen and quits.
    const TypeRun run = RunType(image.Bytes(), ".DAT", "E\n1\n2\n1\n1\n\n0\n", false);
    // Group 2 is refused at the group question, while group 1, wholly inside the file, is still
    // shown.
    EXPECT_EQ(
        Lines(run.output),
        Transcript(Opening(s) + StartScreen(s) + kAskGroup + "Group Not found. " + kAskSystem +
                       kAskGroup + FrequencyScreen(s, "1", "1", "935.1250", "896.1250") +
                       StartScreen(s) + Report("0"),
                   false));
    EXPECT_EQ(run.bytes, image.Bytes());
  }
}

TEST(DatSpoteditTest, Kpg35dTrunkMarkerOutsideTheFileFindsNothing) {
  // System 32's marker lies at 177; the file ends just before it although
  // the system's count (145) and record (131 to 139) lie inside.
  DatImage image(k35, 178);
  image.AddSystem(32, 100, {Record(k35, 1, "935.1250", "896.1250")});
  DatImage short_file = image;
  short_file.Resize(177);
  const Screens& s = kScreens[1];
  // The refusal comes at the system question, before any group is asked.
  const TypeRun run = RunType(short_file.Bytes(), ".DAT", "E\n32\n0\n", false);
  EXPECT_EQ(Lines(run.output),
            Transcript(Opening(s) + StartScreen(s) + "Group Not found. " + kAskSystem + Report("0"),
                       false));
  EXPECT_EQ(run.bytes, short_file.Bytes());
  // With the marker inside the file the group is offered.
  EXPECT_NE(
      Lines(RunType(image.Bytes(), ".DAT", "E\n32\n1\n", false).output).find("Rx Freq. : 935.1250"),
      std::string::npos);
}

// In a file whose systems overlap the editor stores as it always has, and
// says on standard error, outside the dialogue, which header the store
// changed; a store that changes none says nothing.
TEST(DatSpoteditTest, AStoreOverAnotherSystemsHeaderIsToldApart) {
  // Its system 1 group 200 record covers system 2's group count and trunk marker, which start at
  // kOverlappingSecondBase.
  const DatImage image = testing::OverlappingKpg49dSystems();
  const TypeRun over = RunType(image.Bytes(), ".DAT", "E\n1\n200\nR\n915\nQ\n0\n", false);
  // The note goes to errors only. output is checked for the absence of "overlap", and the store
  // still counts as one change.
  EXPECT_EQ(over.errors,
            "The frequency stored in system 1 group 200 also changed system 2 group count; "
            "system 2 trunk marker.\n");
  EXPECT_EQ(over.output.find("overlap"), std::string::npos);
  EXPECT_EQ(over.change_count, 1);
  const std::int64_t header = testing::kOverlappingSecondBase;
  // Both header bytes now hold what the store wrote, so the write went ahead despite the overlap.
  EXPECT_EQ(over.bytes[static_cast<std::size_t>(header)], 0x00);
  EXPECT_EQ(over.bytes[static_cast<std::size_t>(header) + 1], 0x00);

  // A store into system 2 group 1 changes no other reading, so errors stays empty.
  const TypeRun shared = RunType(image.Bytes(), ".DAT", "E\n2\n1\nR\n915\nQ\n0\n", false);
  EXPECT_EQ(shared.errors, "");
  EXPECT_EQ(shared.change_count, 1);
}

}  // namespace
}  // namespace rfretune
