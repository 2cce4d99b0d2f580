// Writes the seed corpus of the fuzz targets: each family's synthetic demo
// files, whole and cut short, each with the family's answer scripts, and
// the journal target's journals.
//   fuzz_make_seeds FOLDER   (writes FOLDER/FAMILY/seed-N, FOLDER/journal/NAME)
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/fixture_registry.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/journal_fuzz.h"
#include "io/journal.h"

namespace rfretune::fuzz {
namespace {

void WriteSeeds(const std::filesystem::path& folder, const FixtureFamily& family) {
  const std::filesystem::path target = folder / family.name;
  std::filesystem::create_directories(target);
  int count = 0;
  for (const DemoFile& demo : family.fixtures.demo_files()) {
    for (std::size_t cut : {demo.bytes.size(), demo.bytes.size() / 2, std::size_t{120}}) {
      if (cut > demo.bytes.size()) continue;
      for (const std::string& script : family.fixtures.seed_scripts) {
        for (bool interactive : {false, true}) {
          FuzzInput input{interactive, script, Bytes(demo.bytes.begin(), demo.bytes.begin() + cut)};
          const Bytes data = EncodeFuzzInput(input);
          std::ofstream out(target / ("seed-" + std::to_string(count++)), std::ios::binary);
          out.write(reinterpret_cast<const char*>(data.data()),
                    static_cast<std::streamsize>(data.size()));
        }
      }
    }
  }
}

void WriteFile(const std::filesystem::path& name, const Bytes& data) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A range of the fixed image, its bytes after each one more than before.
JournalRange ImageRange(std::int64_t offset, std::size_t length) {
  const Bytes image = FixedJournalImage();
  const auto start = image.begin() + offset;
  JournalRange range{offset, Bytes(start, start + static_cast<std::ptrdiff_t>(length)), {}};
  for (std::uint8_t byte : range.before) range.after.push_back(static_cast<std::uint8_t>(byte + 1));
  return range;
}

// Journals as the writer leaves them, spent, of the first layout, crafted
// and damaged, of the fixed image's file (its size) or of a file larger
// than the images the target makes.
void WriteJournalSeeds(const std::filesystem::path& folder) {
  const std::filesystem::path target = folder / "journal";
  std::filesystem::create_directories(target);
  const auto image_size = static_cast<std::int64_t>(FixedJournalImage().size());
  const Journal whole{0x0000fd0100000803u,
                      0x00000000004c2a91u,
                      image_size,
                      "/home/op/radios/site-7.bak",
                      {ImageRange(3, 4), ImageRange(20, 1), ImageRange(image_size - 2, 2)}};
  WriteFile(target / "whole", EncodeJournal(whole));

  Bytes spent = EncodeJournal(whole);
  const Bytes header = SpentJournalHeader();
  std::copy(header.begin(), header.end(), spent.begin());
  WriteFile(target / "spent", spent);

  // The first layout named the backup as it was typed.
  Journal first = whole;
  first.backup = "site-7.bak";
  Bytes first_layout = EncodeJournal(first);
  const char* const first_line = "rfretune journal 1\n";
  std::copy(first_line, first_line + kJournalMagicSize, first_layout.begin());
  WriteFile(target / "first-layout", Sealed(std::move(first_layout)));

  Journal far = whole;
  far.ranges.push_back(JournalRange{0x7FFFFFFFFFFFFFFF, {0x01}, {0x02}});
  WriteFile(target / "far-offset", EncodeJournal(far));

  // Past the end of the file by wrapping around, when summed carelessly.
  Journal wrapping = whole;
  wrapping.ranges = {JournalRange{0x7FFFFFFFFFFFFFFE, {1, 2, 3}, {4, 5, 6}}, ImageRange(0, 1)};
  WriteFile(target / "wrapping", EncodeJournal(wrapping));

  // Neighbouring and overlapping ranges that agree.
  Journal overlapping = whole;
  overlapping.ranges = {ImageRange(8, 4), ImageRange(10, 4), ImageRange(14, 2)};
  WriteFile(target / "overlapping", EncodeJournal(overlapping));

  // Two ranges that give one byte two values after: a recovery leaves the
  // last one's.
  Journal contradicting = whole;
  JournalRange undone = ImageRange(30, 1);
  std::swap(undone.before, undone.after);
  contradicting.ranges = {ImageRange(30, 1), undone};
  WriteFile(target / "contradicting", EncodeJournal(contradicting));

  // A file far longer than what is read of it, its change near the start.
  Journal large = whole;
  large.size = 3 * 1024 * 1024 + 5;
  large.ranges.push_back(JournalRange{4000, {0x10, 0x20}, {0x11, 0x21}});
  WriteFile(target / "large-file", EncodeJournal(large));

  WriteFile(target / "empty", EncodeJournal(Journal{1, 2, 0, "", {}, 2}));

  // A flipped byte in a range's bytes after: its sum no longer holds.
  Bytes damaged = EncodeJournal(whole);
  damaged[damaged.size() - 6] ^= 0x40;
  WriteFile(target / "damaged", damaged);
}

}  // namespace
}  // namespace rfretune::fuzz

int main(int argc, char** argv) {
  using namespace rfretune;
  using namespace rfretune::fuzz;
  if (argc != 2) {
    std::cerr << "usage: fuzz_make_seeds FOLDER\n";
    return 2;
  }
  for (const FixtureFamily& family : FixtureFamilies()) WriteSeeds(argv[1], family);
  WriteJournalSeeds(argv[1]);
  return 0;
}
