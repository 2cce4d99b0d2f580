#include "formats/kpg16d/kpg16d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/kpg16d/kpg16d_fixtures.h"
#include "formats/kpg16d/kpg16d_layout.h"
#include "formats/kpg16d/kpg16d_rules.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::Lines;
using testing::RunType;

constexpr char kCompletedDialogue[] = "Processing data file for TK-431..\nProcess Complete\n";

// Unnamed bytes of the fixtures hold this code in every byte pair: it lies
// in range 1, so a read or write at any position the layout does not name
// would show as a changed byte.
constexpr std::uint16_t kStrayCode = 6760;
// Slots the fixtures leave alone hold the code just above range 3, with the
// alternative flags, so that a slot wrongly taken as in range shows too.
constexpr std::uint16_t kOutsideCode = 7120;
constexpr std::uint8_t kBothFlags = 0x12;

Tk431SlotBytes SlotOf(std::uint16_t code, std::uint8_t flags) {
  return {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8), flags};
}

// ---------------------------------------------------------------------------
// The slot rule.

struct SlotCase {
  const char* what;
  std::uint16_t code;
  std::uint8_t flags;
  std::optional<Tk431SlotBytes> expected;
};

std::optional<Tk431SlotBytes> Kept() { return std::nullopt; }
std::optional<Tk431SlotBytes> Becomes(std::uint16_t code, std::uint8_t flags) {
  return SlotOf(code, flags);
}

const SlotCase kSlotCases[] = {
    {"6720 lies below range 1", 6720, 0x00, Kept()},
    {"6720 lies below range 1, alternative flags", 6720, 0x12, Kept()},
    {"range 1 first code, normal", 6721, 0x00, Becomes(6081, 0x00)},
    {"range 1 first code, alternative", 6721, 0x12, Becomes(4081, 0x10)},
    {"range 1 last code, normal", 6799, 0x00, Becomes(6159, 0x00)},
    {"range 1 last code, alternative", 6799, 0x12, Becomes(4159, 0x10)},
    {"range 2 first code, normal", 6800, 0x00, Becomes(5440, 0x00)},
    {"range 2 first code, alternative", 6800, 0x12, Becomes(4480, 0x10)},
    {"range 2 last code, normal", 7039, 0x00, Becomes(5679, 0x00)},
    {"range 2 last code, alternative", 7039, 0x12, Becomes(4719, 0x10)},
    {"range 3 first code, normal", 7040, 0x00, Becomes(6000, 0x00)},
    {"range 3 first code, alternative", 7040, 0x12, Becomes(4160, 0x10)},
    {"range 3 last code, normal", 7119, 0x00, Becomes(6079, 0x00)},
    {"range 3 last code, alternative", 7119, 0x12, Becomes(4239, 0x10)},
    {"7120 lies above range 3", 7120, 0x00, Kept()},
    {"7120 lies above range 3, alternative flags", 7120, 0x12, Kept()},
    {"flags 0xFF take the alternative shift and lose bit 1", 6900, 0xFF, Becomes(4580, 0xFD)},
    {"bit 1 alone gives the normal shift and stays", 6900, 0x02, Becomes(5540, 0x02)},
    {"bit 4 alone gives the normal shift and stays", 6900, 0x10, Becomes(5540, 0x10)},
    {"every other bit set gives the normal shift", 6900, 0xED, Becomes(5540, 0xED)},
    {"code 0", 0, 0x12, Kept()},
    {"code 65535", 65535, 0x12, Kept()},
};

TEST(ConvertTk431SlotTest, RangeEdgesShiftsAndFlags) {
  for (const SlotCase& c : kSlotCases) {
    EXPECT_EQ(ConvertTk431Slot(SlotOf(c.code, c.flags)), c.expected) << c.what;
  }
}

TEST(ConvertTk431SlotTest, LowByteBorrowsFromHighByte) {
  // Low 65 less 128 (normal) or 80 (alternative) goes below 0.
  EXPECT_EQ(ConvertTk431Slot({65, 26, 0x00}), (Tk431SlotBytes{193, 23, 0x00}));
  EXPECT_EQ(ConvertTk431Slot({65, 26, 0x12}), (Tk431SlotBytes{241, 15, 0x10}));
}

TEST(ConvertTk431SlotTest, OnlyRangeCodesShiftAndNoneShiftsTwice) {
  for (int code = 0; code <= 0xFFFF; ++code) {
    for (std::uint8_t flags : {std::uint8_t{0x00}, kBothFlags}) {
      const auto converted = ConvertTk431Slot(SlotOf(static_cast<std::uint16_t>(code), flags));
      ASSERT_EQ(converted.has_value(), code >= 6721 && code <= 7119) << code;
      if (!converted) continue;
      ASSERT_LT((*converted)[0] + 256 * (*converted)[1], 6721) << code;
      ASSERT_EQ(ConvertTk431Slot(*converted), std::nullopt) << code;
    }
  }
}

// ---------------------------------------------------------------------------
// The walk.

// What the walk reports for one slot of a fixture cut to `size` bytes, with
// block 2 free.
struct WalkCase {
  const char* what;
  std::int64_t size;
  int block;
  int slot;
  bool in_use;
  bool inside;
  std::int64_t marker_offset;
  std::int64_t code_offset;
  std::int64_t flags_offset;
};

const WalkCase kWalkCases[] = {
    {"first slot of a whole file", 4096, 0, 1, true, true, 0, 32, 92},
    {"last slot of a whole file", 4096, 15, 10, true, true, 3840, 3890, 3941},
    {"a slot of the free block", 4096, 2, 4, false, true, 512, 550, 607},
    {"flag byte is the last byte", 93, 0, 1, true, true, 0, 32, 92},
    {"flag byte one past the end", 93, 0, 2, true, false, 0, 34, 93},
    {"end cuts through the code", 51, 0, 10, true, false, 0, 50, 101},
    {"marker past the end", 256, 1, 1, false, false, 256, 288, 348},
    {"marker is the last byte", 257, 1, 1, true, false, 256, 288, 348},
    {"an empty file", 0, 0, 1, false, false, 0, 32, 92},
};

TEST(ForEachKpg16dSlotTest, ReportsEverySlotWithItsPlaceAndWhetherItLiesInTheFile) {
  for (const WalkCase& c : kWalkCases) {
    Bytes bytes = Kpg16dImage(6721, kBothFlags, kStrayCode).SetMarker(2, 0xFF).Bytes();
    bytes.resize(static_cast<std::size_t>(c.size));
    const ByteImage image(bytes);
    int visited = 0;
    std::optional<Kpg16dSlot> found;
    ForEachKpg16dSlot(image, [&](const Kpg16dSlot& slot) {
      // Blocks and slots in order, none skipped.
      EXPECT_EQ(slot.block * 10 + slot.slot - 1, visited++) << c.what;
      if (slot.block == c.block && slot.slot == c.slot) found = slot;
    });
    EXPECT_EQ(visited, 160) << c.what;
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(found->in_use, c.in_use) << c.what;
    EXPECT_EQ(found->inside, c.inside) << c.what;
    EXPECT_EQ(found->Writable(), c.in_use && c.inside) << c.what;
    EXPECT_EQ(found->marker_offset, c.marker_offset) << c.what;
    EXPECT_EQ(found->code_offset, c.code_offset) << c.what;
    EXPECT_EQ(found->flags_offset, c.flags_offset) << c.what;
    if (c.inside) {
      EXPECT_EQ(found->code, 6721) << c.what;
      EXPECT_EQ(found->flags, kBothFlags) << c.what;
    }
  }
}

// A batch finds its slots before it changes any, like every family's batch.
// Here no order of finding and changing can differ: the walk is led only by
// the in-use markers, which the layout keeps clear of every code and flag
// byte (a compile-time check in kpg16d_layout.h), so no file has slots lying
// over the bytes that lead to them and a write never changes what the walk
// finds.

// ---------------------------------------------------------------------------
// Whole files.

struct FileSlot {
  int block;
  int slot;
  std::uint16_t code;
  std::uint8_t flags;
  std::uint16_t expected_code;
  std::uint8_t expected_flags;
};

const FileSlot kFileSlots[] = {
    {0, 1, 6721, 0x00, 6081, 0x00},
    {0, 2, 6799, 0x12, 4159, 0x10},
    {0, 3, 6800, 0x02, 5440, 0x02},
    {0, 4, 7039, 0xFF, 4719, 0xFD},
    {0, 5, 7040, 0x10, 6000, 0x10},
    {0, 6, 7119, 0x12, 4239, 0x10},
    {0, 7, 6720, 0x12, 6720, 0x12},
    {0, 8, 0, 0xFF, 0, 0xFF},
    {0, 9, 65535, 0x12, 65535, 0x12},
    {0, 10, 6900, 0x00, 5540, 0x00},
    {7, 5, 6760, 0x12, 4120, 0x10},
    {15, 1, 6721, 0x12, 4081, 0x10},
    {15, 10, 7119, 0x00, 6079, 0x00},
    // Free blocks: in range, but not in use.
    {3, 1, 6721, 0x12, 6721, 0x12},
    {3, 10, 7119, 0x00, 7119, 0x00},
    {14, 4, 6900, 0xFF, 6900, 0xFF},
};
constexpr int kFreeBlocks[] = {3, 14};
constexpr std::uint8_t kFreeMarkers[] = {0x01, 0xFF};

Bytes FileImage(bool converted) {
  Kpg16dImage image(kOutsideCode, kBothFlags, kStrayCode);
  for (const FileSlot& s : kFileSlots) {
    image.SetSlot(s.block, s.slot, converted ? s.expected_code : s.code,
                  converted ? s.expected_flags : s.flags);
  }
  for (std::size_t i = 0; i < std::size(kFreeBlocks); ++i) {
    image.SetMarker(kFreeBlocks[i], kFreeMarkers[i]);
  }
  // Bytes past the 16 blocks are no part of the layout.
  image.AppendFiller(40);
  return image.Bytes();
}

TEST(Tk431RunTest, ConvertsInUseBlocksAndKeepsEveryOtherByte) {
  const testing::TypeRun run = RunType(FileImage(false), ".900");
  EXPECT_TRUE(run.result.completed);
  EXPECT_FALSE(run.result.file_error);
  EXPECT_EQ(Lines(run.output), kCompletedDialogue);
  EXPECT_EQ(run.change_count, 0);
  EXPECT_EQ(run.lines_read, 0);
  EXPECT_EQ(run.bytes, FileImage(true));
}

// A file cut short: every slot holds 6721 with both flags. The slots that lie
// wholly inside the file, counted from block 0 slot 1 on, are converted; a
// slot that the end cuts through (code or flag byte past it) keeps its bytes,
// and the file keeps its length.
struct ShortFileCase {
  const char* what;
  std::int64_t size;
  int converted_slots;
};

const ShortFileCase kShortFileCases[] = {
    {"an empty file", 0, 0},
    {"only the first marker", 1, 0},
    {"ends inside the last code of block 0", 51, 0},
    {"all codes of block 0, no flag byte", 92, 0},
    {"flag byte of slot 1 is the last byte", 93, 1},
    {"flag byte of slot 9 past the end", 100, 8},
    {"ends right after the last flag byte of block 0", 102, 10},
    {"ends inside the first code of block 1", 289, 10},
    {"ends at the first flag byte of block 1", 349, 11},
    {"only the last unnamed byte of block 15 missing", 4095, 160},
};

Bytes ShortImage(std::int64_t size, int converted_slots) {
  Kpg16dImage image(6721, kBothFlags, kStrayCode);
  for (int n = 0; n < converted_slots; ++n) {
    image.SetSlot(n / 10, n % 10 + 1, 4081, 0x10);
  }
  Bytes bytes = image.Bytes();
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

TEST(Tk431RunTest, ShortFileKeepsItsLengthAndTheSlotItCutsThrough) {
  for (const ShortFileCase& c : kShortFileCases) {
    const testing::TypeRun run = RunType(ShortImage(c.size, 0), ".900");
    EXPECT_TRUE(run.result.completed) << c.what;
    EXPECT_EQ(Lines(run.output), kCompletedDialogue) << c.what;
    EXPECT_EQ(run.bytes, ShortImage(c.size, c.converted_slots)) << c.what;
  }
}

// A missing file, a folder, an unwritable file and a second batch are
// handled as in every family: see the cross-family table in
// tests/formats/core/contract_test.cc.

// ---------------------------------------------------------------------------
// The demo file.

TEST(Kpg16dDemoFilesTest, DemoHoldsEveryRangeAndConverts) {
  const std::vector<DemoFile> demos = Kpg16dDemoFiles();
  ASSERT_EQ(demos.size(), 1u);
  EXPECT_EQ(demos[0].name, "radio.900");
  ASSERT_EQ(static_cast<std::int64_t>(demos[0].bytes.size()), kKpg16dLayoutEnd);

  struct CodeRange {
    int first;
    int last;
  };
  const CodeRange kSourceRanges[] = {{6721, 6799}, {6800, 7039}, {7040, 7119}};
  auto count_in_use = [](const Bytes& bytes, auto&& matches) {
    int count = 0;
    const ByteImage image(bytes);
    ForEachKpg16dSlot(image, [&](const Kpg16dSlot& slot) {
      if (slot.Writable() && matches(slot.code)) ++count;
    });
    return count;
  };
  for (const CodeRange& range : kSourceRanges) {
    EXPECT_GT(count_in_use(demos[0].bytes,
                           [&](int code) { return code >= range.first && code <= range.last; }),
              0)
        << range.first;
  }
  auto in_any_range = [](int code) { return code >= 6721 && code <= 7119; };
  EXPECT_GT(
      count_in_use(demos[0].bytes, [&](int code) { return code != 0 && !in_any_range(code); }), 0);

  const testing::TypeRun run = RunType(demos[0].bytes, ".900");
  EXPECT_EQ(Lines(run.output), kCompletedDialogue);
  EXPECT_EQ(count_in_use(run.bytes, in_any_range), 0);
  EXPECT_NE(run.bytes, demos[0].bytes);
}

}  // namespace
}  // namespace rfretune
