// The fuzz target of the journal's decoder and of the check a recovery
// makes of a journal against the file's bytes before it finishes the
// journal's change. The input is a journal's bytes; an input that starts
// as a journal but whose sum does not hold is tried again sealed with its
// true sum, so that changed bodies are read past the sum. Besides "no
// crash":
// - what the first line says decides the state: another file's is not
//   ours, a spent header is spent, and a journal's first line gives a
//   journal or damage; nothing but a journal fills the journal read;
// - a journal read is sane (offsets not negative, bytes after as many as
//   before), its last four bytes are its CRC-32, and written again it is
//   the same bytes (one of the first layout: but for its first line and
//   sum) and reads again as itself;
// - held to a file image (a fixed one, and images of the journal's own
//   file size made of its ranges' bytes before, after or both), its fit
//   means what it says; where the fit lets a recovery go on, the ranges'
//   bytes after, written over a copy of the image at their offsets, lie
//   inside the image and the file, change no byte outside the ranges, and
//   leave the copy as the journal's after.
#include "fuzz/journal_fuzz.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/journal.h"

namespace rfretune::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Images made for a journal's own file size are no longer than this; a
// journal of a longer file is held to this much of its start, as a
// recovery holds it to the part of the file it read.
constexpr std::int64_t kLargestImage = 16 * 1024;

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "journal: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

void Check(bool holds, const char* what, const std::string& detail = {}) {
  if (!holds) Fail(what, detail);
}

const char* FitName(JournalFit fit) {
  switch (fit) {
    case JournalFit::kBefore:
      return "before";
    case JournalFit::kPartly:
      return "partly";
    case JournalFit::kAfter:
      return "after";
    case JournalFit::kOther:
      return "other";
    case JournalFit::kOutside:
      return "outside";
  }
  return "?";
}

bool StartsWith(const Bytes& bytes, const char* text) {
  const std::size_t length = std::strlen(text);
  return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

// Offsets are at most INT64_MAX and lengths at most a vector's, so their
// sum is no overflow in 64 unsigned bits.
std::uint64_t EndOf(const JournalRange& range) {
  return static_cast<std::uint64_t>(range.offset) + range.before.size();
}

bool Inside(const JournalRange& range, std::uint64_t limit) {
  return range.offset >= 0 && range.after.size() == range.before.size() && EndOf(range) <= limit;
}

// Each range's bytes before or after, as `choose` picks for each byte,
// written over the image in the ranges' order; a range that does not lie
// whole inside the image is left out.
template <typename Choose>
Bytes Written(const Journal& journal, Bytes image, Choose choose) {
  for (const JournalRange& range : journal.ranges) {
    if (!Inside(range, image.size())) continue;
    for (std::size_t k = 0; k < range.before.size(); ++k) {
      const std::size_t at = static_cast<std::size_t>(range.offset) + k;
      image[at] = choose(at) ? range.after[k] : range.before[k];
    }
  }
  return image;
}

// The journal's fit to the image, as the recovery reckons it, and what a
// recovery that goes on makes of the image.
void CheckFit(const Journal& journal, const Bytes& image, std::int64_t file_size) {
  const JournalFit fit = FitOf(journal, image, file_size);
  const std::uint64_t limit = std::min<std::uint64_t>(
      image.size(), static_cast<std::uint64_t>(std::max<std::int64_t>(file_size, 0)));
  const std::string where = "file size " + std::to_string(file_size) + ", " +
                            std::to_string(image.size()) + " bytes read, fit " + FitName(fit);
  const bool inside = std::all_of(journal.ranges.begin(), journal.ranges.end(),
                                  [&](const JournalRange& range) { return Inside(range, limit); });
  Check(inside == (fit != JournalFit::kOutside), "a range's place misjudged", where);
  if (!inside) return;

  bool all_before = true, all_after = true, each_either = true;
  for (const JournalRange& range : journal.ranges) {
    const auto held = image.begin() + static_cast<std::ptrdiff_t>(range.offset);
    for (std::size_t k = 0; k < range.before.size(); ++k) {
      all_before = all_before && held[k] == range.before[k];
      all_after = all_after && held[k] == range.after[k];
      each_either = each_either && (held[k] == range.before[k] || held[k] == range.after[k]);
    }
  }
  const JournalFit meant = !each_either ? JournalFit::kOther
                           : all_before ? JournalFit::kBefore
                           : all_after  ? JournalFit::kAfter
                                        : JournalFit::kPartly;
  Check(fit == meant, "a fit that does not say how the bytes stand", where);
  if (fit == JournalFit::kOther) return;

  // The recovery writes every range's bytes after at its offset, in the
  // journal's order. Which byte each range leaves, to find whether the
  // journal gives one byte two different values after.
  Bytes copy = image;
  std::vector<int> after_at(image.size(), -1);
  bool contradicts = false;
  bool no_change = true;
  for (const JournalRange& range : journal.ranges) {
    if (range.offset < 0 || EndOf(range) > copy.size() ||
        EndOf(range) > static_cast<std::uint64_t>(std::max<std::int64_t>(file_size, 0))) {
      Fail("a range the fit let through lies outside the image or the file", where);
    }
    const std::size_t start = static_cast<std::size_t>(range.offset);
    std::copy(range.after.begin(), range.after.end(),
              copy.begin() + static_cast<std::ptrdiff_t>(start));
    for (std::size_t k = 0; k < range.after.size(); ++k) {
      if (after_at[start + k] >= 0 && after_at[start + k] != range.after[k]) contradicts = true;
      after_at[start + k] = range.after[k];
      no_change = no_change && range.before[k] == range.after[k];
    }
  }
  for (std::size_t at = 0; at < copy.size(); ++at) {
    if (after_at[at] < 0) Check(copy[at] == image[at], "a byte outside every range changed", where);
  }
  // Ranges never overlap in a journal that decodes, so none gives a byte
  // two values after.
  Check(!contradicts, "a decoded journal gives a byte two values after", where);
  const JournalFit now = FitOf(journal, copy, file_size);
  Check(now == (no_change ? JournalFit::kBefore : JournalFit::kAfter),
        "the file after the recovery is not the journal's after", where + ", then " + FitName(now));
}

// A file image `size` bytes long with the fixed image's pattern.
Bytes PatternImage(std::size_t size) {
  Bytes image(size);
  for (std::size_t k = 0; k < size; ++k) image[k] = static_cast<std::uint8_t>(k * 37 + 11);
  return image;
}

void CheckFits(const Journal& journal) {
  const Bytes fixed = FixedJournalImage();
  const auto fixed_size = static_cast<std::int64_t>(fixed.size());
  // The whole file read; half of it; more of the file than was read; a
  // size no file has.
  for (std::int64_t file_size :
       {fixed_size, fixed_size / 2, std::int64_t{INT64_MAX}, std::int64_t{-1}}) {
    CheckFit(journal, fixed, file_size);
  }
  // Images of the journal's own file, as a recovery finds them: the file
  // untouched, cut short in the middle of the change, or changed whole.
  const auto size =
      static_cast<std::size_t>(std::clamp<std::int64_t>(journal.size, 0, kLargestImage));
  const Bytes base = PatternImage(size);
  const Bytes before = Written(journal, base, [](std::size_t) { return false; });
  const Bytes after = Written(journal, base, [](std::size_t) { return true; });
  const Bytes partly = Written(journal, base, [](std::size_t at) { return at % 2 == 1; });
  for (const Bytes* image : {&base, &before, &after, &partly})
    CheckFit(journal, *image, journal.size);
  // A file shorter than what was read of it.
  CheckFit(journal, before, journal.size / 2);
}

void CheckJournal(const Bytes& bytes, const Journal& journal) {
  const int layout = StartsWith(bytes, "rfretune journal 2\n") ? 2 : 1;
  Check(journal.layout == layout, "a journal read with the wrong layout");
  Check(journal.size >= 0, "a journal of a negative file size");
  for (const JournalRange& range : journal.ranges) {
    Check(range.offset >= 0, "a range at a negative offset");
    Check(range.after.size() == range.before.size(), "a range of more bytes after than before");
  }
  Check(Sealed(bytes) == bytes, "a journal whose last four bytes are not its CRC-32");

  // Written again: the bytes read, in the layout of today.
  const Bytes written = EncodeJournal(journal);
  Bytes expected = bytes;
  if (layout == 1) {
    const char* const first_line = "rfretune journal 2\n";
    std::copy(first_line, first_line + kJournalMagicSize, expected.begin());
    expected = Sealed(std::move(expected));
  }
  Check(written == expected, "a journal written again is other bytes");
  Journal again;
  Check(DecodeJournal(written, again) == JournalState::kJournal,
        "a journal written again is not read");
  Check(again == Journal{journal.volume, journal.number, journal.size, journal.backup, journal.ranges, 2},
        "a journal written again reads otherwise");
  // Built range by range, as the writer builds one.
  std::size_t bytes_changed = 0;
  for (const JournalRange& range : journal.ranges) bytes_changed += range.before.size();
  JournalEncoder encoder(journal.volume, journal.number, journal.size, journal.backup);
  encoder.Reserve(bytes_changed, journal.ranges.size());
  for (const JournalRange& range : journal.ranges) {
    encoder.Add(range.offset, range.before.data(), range.after.data(), range.before.size());
  }
  Check(encoder.Finish() == written, "a journal built range by range is other bytes");

  CheckFits(journal);
}

// Decodes the bytes and checks the state against their first line; the
// journal read, if any, is checked whole.
JournalState DecodeAndCheck(const Bytes& bytes) {
  Journal journal;
  journal.backup = "untouched";
  const JournalState state = DecodeJournal(bytes, journal);
  if (bytes.size() >= kJournalMagicSize && StartsWith(bytes, "rfretune journal -\n")) {
    Check(state == JournalState::kSpent, "a spent header not read as spent");
  } else if (StartsWith(bytes, "rfretune journal 2\n") ||
             StartsWith(bytes, "rfretune journal 1\n")) {
    Check(state == JournalState::kJournal || state == JournalState::kDamaged,
          "a journal's first line read as another file's");
  } else {
    Check(state == JournalState::kNotOurs, "another file's bytes read as a journal");
  }
  if (state == JournalState::kJournal) {
    CheckJournal(bytes, journal);
  } else {
    Check(journal.backup == "untouched" && journal.ranges.empty(),
          "a journal filled from bytes that are none");
  }
  return state;
}

}  // namespace
}  // namespace rfretune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rfretune;
  const fuzz::Bytes bytes(data, data + size);
  const JournalState state = fuzz::DecodeAndCheck(bytes);
  // Past the sum: the same bytes with their true sum, when the sum leaves
  // the first line whole.
  if (state == JournalState::kDamaged && size >= fuzz::kJournalMagicSize + 4) {
    const fuzz::Bytes sealed = fuzz::Sealed(bytes);
    if (sealed != bytes) fuzz::DecodeAndCheck(sealed);
  }
  return 0;
}
