// Plans and typed values on a .DAT file whose systems overlap, through the
// built program and the page's image functions: a value may set a record
// that two systems share, but never bytes that another system reads as its
// header. Built into the listing tests of tests/app.
#include <gtest/gtest.h>

#include <string>

#include "app/image_run.h"
#include "tests/app/program_run.h"
#include "tests/formats/dat/dat_test_support.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::Finished;
using testing::OverlappingKpg49dSystems;
using testing::ReadFileBytes;
using testing::RunPiped;
using testing::TempDir;

const std::string kHeaderRefusal =
    "also system 2 group count; system 2 trunk marker: the value would change bytes read "
    "elsewhere\r\n";

// The listing as a plan changes nothing, however the systems overlap; and
// after a change both systems show it, so that the new listing is a plan
// that changes nothing too.
TEST(DatOverlappingSystemsTest, TheListingIsAPlanThatChangesNothingBeforeAndAfter) {
  TempDir dir;
  const Bytes image = OverlappingKpg49dSystems().Bytes();
  const std::string name = dir.Write("data.DAT", image);
  const Finished listed = RunPiped({"--list", "--csv", name}, "");
  ASSERT_EQ(listed.status, 0) << listed.errors;
  const Finished unedited = RunPiped({"--apply", "-", name}, listed.output);
  EXPECT_EQ(unedited.status, 0) << unedited.errors;
  EXPECT_EQ(unedited.output, "0 frequencies set.\r\n");
  EXPECT_EQ(ReadFileBytes(name), image);

  // System 1's 65th record is system 2's first: one field, two names.
  const std::string plan =
      "location,receive_mhz\r\nsystem 1 group 1,915\r\nsystem 2 record 1,915.00000\r\n";
  const Finished applied = RunPiped({"--no-backup", "--apply", "-", name}, plan);
  ASSERT_EQ(applied.status, 0) << applied.errors;
  EXPECT_EQ(applied.output,
            "system 1 group 1, system 2 record 1: receive 935.12500 MHz -> 915.00000 MHz\r\n"
            "system 1 group 1, system 2 record 1: receive attribute 51 -> 50\r\n"
            "1 frequency set.\r\n");
  const Bytes changed = ReadFileBytes(name);
  ASSERT_NE(changed, image);
  const Finished again = RunPiped({"--apply", "-", name}, plan);
  EXPECT_EQ(again.output, "0 frequencies set.\r\n");
  const Finished relisted = RunPiped({"--list", "--csv", name}, "");
  const Finished round_trip = RunPiped({"--apply", "-", name}, relisted.output);
  EXPECT_EQ(round_trip.status, 0) << round_trip.errors;
  EXPECT_EQ(round_trip.output, "0 frequencies set.\r\n");
  EXPECT_EQ(ReadFileBytes(name), changed);
}

// Rows over the same bytes give one value: one left as the file holds it
// while the other is changed would set the old value again on the next run.
TEST(DatOverlappingSystemsTest, RowsOverTheSameRecordMustAgree) {
  TempDir dir;
  const Bytes image = OverlappingKpg49dSystems().Bytes();
  const std::string name = dir.Write("data.DAT", image);
  const Finished applied =
      RunPiped({"--apply", "-", name},
               "location,receive_mhz\r\nsystem 2 record 1,915\r\nsystem 1 group 1,935.12500\r\n");
  EXPECT_EQ(applied.status, 1);
  EXPECT_EQ(applied.errors,
            "standard input line 3: system 1 group 1: 935.12500: line 2 sets 915: another row "
            "sets the same bytes to another value\r\n");
  EXPECT_EQ(ReadFileBytes(name), image);
}

// System 1's 64th record starts on system 2's group count and trunk
// marker: a value there would make system 2 trunked and cut its records.
TEST(DatOverlappingSystemsTest, AValueOverAnotherSystemsHeaderIsRefusedByName) {
  TempDir dir;
  const Bytes image = OverlappingKpg49dSystems().Bytes();
  const std::string name = dir.Write("data.DAT", image);
  for (const bool dry_run : {false, true}) {
    std::vector<std::string> arguments = {"--apply", "-", name};
    if (dry_run) arguments.insert(arguments.begin(), "--dry-run");
    const Finished applied =
        RunPiped(arguments, "location,receive_mhz\r\nsystem 1 group 200,915\r\n");
    EXPECT_EQ(applied.status, 1);
    EXPECT_EQ(applied.output, "");
    EXPECT_EQ(applied.errors, "standard input line 2: system 1 group 200: 915: " + kHeaderRefusal);
    EXPECT_EQ(ReadFileBytes(name), image);
  }

  // The page's cell, by the same image functions.
  const ImageRun typed =
      SetFrequencyInImage(name, ByteImage(image), "system 1 group 200", "receive_mhz", "915");
  EXPECT_FALSE(typed.done);
  EXPECT_EQ(typed.text, "system 1 group 200: " + kHeaderRefusal);
  // Its transmit frequency lies over nothing else.
  const ImageRun transmit =
      SetFrequencyInImage(name, ByteImage(image), "system 1 group 200", "transmit_mhz", "915");
  EXPECT_TRUE(transmit.done) << transmit.text;
  EXPECT_EQ(transmit.changes.size(), 2u);  // 00 00 95 89 -> 00 00 50 91; the attribute is 50
}

}  // namespace
}  // namespace rfretune
