#include "io/file_session.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "io/system_error.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempDir;

// A session to change the file, on the program's own file calls.
FileSession Changing() { return FileSession(SystemFileCalls(), SessionAccess::kChange); }

TEST(FileSessionTest, CommitWritesWhatDiffersAndNeverGrowsTheFile) {
  TempDir dir;
  const std::string name = dir.Write("four.bin", {1, 2, 3, 4});
  FileSession session = Changing();
  ASSERT_FALSE(session.Open(name));
  EXPECT_EQ(session.State(), SessionState::kOpen);
  ByteImage after = session.Image();
  EXPECT_EQ(after.Size(), 4);
  after.WriteByte(10, 7);  // past the end: dropped
  after.WriteByte(4, 7);
  after.WriteByte(-1, 7);  // before the start: dropped
  after.WriteByte(1, 300);  // the low eight bits
  after.WriteByte(2, -1);
  EXPECT_EQ(ReadFileBytes(name), (Bytes{1, 2, 3, 4}));  // only Commit writes
  EXPECT_FALSE(session.Written());
  ASSERT_FALSE(session.Commit(after));
  EXPECT_TRUE(session.Written());
  EXPECT_EQ(session.Image(), after);
  EXPECT_EQ(ReadFileBytes(name), (Bytes{1, 44, 255, 4}));
  // An image the session already holds writes nothing more.
  ASSERT_FALSE(session.Commit(after));
  EXPECT_FALSE(session.Close());
  EXPECT_EQ(session.State(), SessionState::kClosed);
  EXPECT_EQ(ReadFileBytes(name), (Bytes{1, 44, 255, 4}));
}

TEST(FileSessionTest, BytesPastTheReachAreNeitherReadNorWritten) {
  TempDir dir;
  Bytes image(FileSession::kReach * 5 + 3);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  const std::string name = dir.Write("large.bin", image);
  FileSession session = Changing();
  ASSERT_FALSE(session.Open(name));
  ASSERT_EQ(session.Image().Size(), FileSession::kReach);
  ByteImage after = session.Image();
  Bytes expected = image;
  for (std::int64_t at = 5; at < after.Size(); at += 100 * 1024) {
    after.WriteByte(at, after.ReadByte(at) + 1);
    expected[static_cast<std::size_t>(at)] += 1;
  }
  ASSERT_FALSE(session.Commit(after));
  EXPECT_FALSE(session.Close());
  EXPECT_EQ(ReadFileBytes(name), expected);
}

// Fails every write, as a failing disk does, once armed.
class FailingWrites : public FileCalls {
 public:
  std::int64_t WriteAt(FileHandle file, const void* buffer, std::size_t count,
                       std::int64_t offset) override {
    if (!failing) return FileCalls::WriteAt(file, buffer, count, offset);
    SetLastSystemError(IoFailureError());
    return -1;
  }
  bool failing = false;
};

TEST(FileSessionTest, AFailedCommitEndsEveryWriteAndALookNeverWrites) {
  TempDir dir;
  const std::string name = dir.Write("file.910", Bytes(16, 0));
  FailingWrites calls;
  FileSession session(calls, SessionAccess::kChange);
  ASSERT_FALSE(session.Open(name));
  ByteImage after = session.Image();
  after.WriteByte(3, 9);
  calls.failing = true;
  const std::optional<FileError> failure = session.Commit(after);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, FileErrorKind::kJournalNotCreated);
  EXPECT_EQ(session.State(), SessionState::kError);
  EXPECT_FALSE(session.Written());
  // Nothing more is written, whatever comes, even once the disk works.
  calls.failing = false;
  after.WriteByte(4, 9);
  const std::optional<FileError> again = session.Commit(after);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->kind, FileErrorKind::kJournalNotCreated);
  EXPECT_FALSE(session.Written());
  session.Abandon();
  EXPECT_EQ(ReadFileBytes(name), Bytes(16, 0));

  FileSession look(SystemFileCalls(), SessionAccess::kLook);
  ASSERT_FALSE(look.Open(name));
  ByteImage changed = look.Image();
  changed.WriteByte(0, 5);
  EXPECT_TRUE(look.Commit(changed));
  EXPECT_FALSE(look.Written());
  look.Abandon();
  EXPECT_EQ(ReadFileBytes(name), Bytes(16, 0));
}

// A file with a second name, or something under the journal's name that is
// no journal of ours, refuses a change before anything is read or written;
// a look goes on and sees the file as it is.
TEST(FileSessionTest, WhatIsNotBelievedRefusesAChangeAndALookGoesOn) {
  const struct {
    const char* what;
    FileErrorKind kind;
  } cases[] = {
      {"second name", FileErrorKind::kSeveralNames},
      {"folder under the journal's name", FileErrorKind::kJournalInTheWay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir.Write("radio.910", Bytes(32, 7));
    if (c.kind == FileErrorKind::kSeveralNames) {
      std::filesystem::create_hard_link(testing::FsPath(name), testing::FsPath(name + ".2"));
    } else {
      std::filesystem::create_directory(testing::FsPath(JournalNameOf(name)));
    }
    FileSession session = Changing();
    const std::optional<FileError> error = session.Open(name);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, c.kind);
    EXPECT_EQ(session.State(), SessionState::kRefused);
    EXPECT_EQ(session.Image().Size(), 0);
    EXPECT_TRUE(session.Commit(ByteImage(Bytes(32, 8))));
    EXPECT_FALSE(session.Written());
    session.Abandon();
    EXPECT_EQ(session.State(), SessionState::kClosed);

    std::string notices;
    FileSession look(SystemFileCalls(), SessionAccess::kLook,
                     [&notices](const std::string& text) { notices += text; });
    ASSERT_FALSE(look.Open(name));
    EXPECT_EQ(look.State(), SessionState::kOpen);
    EXPECT_EQ(look.Image().Bytes(), Bytes(32, 7));
    EXPECT_NE(notices.find("Warning: "), std::string::npos);
    look.Abandon();
    EXPECT_EQ(ReadFileBytes(name), Bytes(32, 7));
  }
}

TEST(FileSessionTest, MissingFileIsReportedAndNotCreated) {
  TempDir dir;
  const std::string name = dir.Path() + "/missing.910";
  FileSession session = Changing();
  const auto error = session.Open(name);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, FileErrorKind::kNotFound);
  EXPECT_FALSE(FileExists(name));
  EXPECT_EQ(session.State(), SessionState::kClosed);
  EXPECT_EQ(session.Image().Size(), 0);
  EXPECT_FALSE(session.Close());
}

TEST(FileSessionTest, WhatCannotBeOpenedIsReportedWithTheSystemsReason) {
  TempDir dir;
#if defined(_WIN32)
  // Reserved device names, with or without a folder and an ending, are
  // refused before they are opened: opening COM1 would take the port. The
  // refusal by name has a reason of its own; a device opened and refused
  // by its file type would be "Not a regular file".
  // Windows and Wine word the system's messages differently: the system
  // is asked for its own.
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {dir.Path(), "Is a directory"},
      {dir.Path() + "/no/such/folder.900", SystemErrorText(ERROR_PATH_NOT_FOUND)},
      {"CON.910", "Names a device, not a file"},
      {"NUL.DAT", "Names a device, not a file"},
      {"nul", "Names a device, not a file"},
      {dir.Path() + "/COM1.900", "Names a device, not a file"},
      {"//./COM1", "Names a device, not a file"},
      // Volumes, disks and other devices of the device namespace, however
      // spelled: only \\.\X:\ followed by a file's path is a file there.
      {R"(\\.\C:)", "Names a device, not a file"},
      {R"(\\.\C:\)", "Names a device, not a file"},
      {R"(\\?\C:)", "Names a device, not a file"},
      {R"(\??\C:)", "Names a device, not a file"},
      {R"(\\.\PhysicalDrive0)", "Names a device, not a file"},
      {R"(\\?\CON)", "Names a device, not a file"},
      {R"(\\?\GLOBALROOT\Device\Null)", "Names a device, not a file"},
      {dir.Path() + std::string("/x.dat\0.900", 11), "Invalid argument"},
  };
#else
  mkfifo((dir.Path() + "/pipe.dat").c_str(), 0600);
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {dir.Path(), "Is a directory"},
      {dir.Path() + "/no/such/folder.900", "No such file or directory"},
      {dir.Path() + "/pipe.dat", "Not a regular file"},
      {dir.Path() + std::string("/x.dat\0.900", 11), "Invalid argument"},
  };
#endif
  for (const auto& c : cases) {
    FileSession session = Changing();
    const auto error = session.Open(c.name);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->kind, FileErrorKind::kCannotOpen) << c.name;
    EXPECT_EQ(error->reason, c.reason) << c.name;
  }
  EXPECT_FALSE(FileExists(dir.Path() + "/no"));
#if defined(_WIN32)
  // Windows names files in UTF-16: a name that is not UTF-8 names no file.
  FileSession session = Changing();
  const auto error = session.Open(dir.Path() + "/not-utf8-\xE9.900");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, FileErrorKind::kNotFound);
#endif
}

TEST(FileSessionTest, ReadOnlyFileIsRefusedUntouched) {
  TempDir dir;
  const std::string name = dir.Write("locked.900", {1, 2, 3});
  std::optional<FileError> error;
  {
    testing::UnwritableFile locked(name);
    if (!locked.Made()) GTEST_SKIP() << "cannot make a file unwritable here";
    FileSession session = Changing();
    error = session.Open(name);
    EXPECT_EQ(session.State(), SessionState::kClosed);
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, FileErrorKind::kCannotWrite);
  EXPECT_FALSE(error->reason.empty());
  EXPECT_EQ(ReadFileBytes(name), (Bytes{1, 2, 3}));
}

#if !defined(_WIN32)
constexpr std::int64_t kMiB = 1024 * 1024;

struct Stretch {
  std::int64_t offset;
  std::int64_t length;
};

// A file of `size` bytes holding a pattern in each stretch and holes
// between them (where the file system keeps holes).
std::string WriteSparse(const TempDir& dir, const std::string& name, std::int64_t size,
                        const std::vector<Stretch>& stretches) {
  const std::string path = dir.Path() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, size), 0);
  for (const Stretch& stretch : stretches) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stretch.length));
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      bytes[k] = static_cast<std::uint8_t>((static_cast<std::int64_t>(k) + stretch.offset) % 251 + 1);
    }
    EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), stretch.offset), stretch.length);
  }
  close(fd);
  return path;
}

// The stretches of the file that its file system says hold data.
std::vector<Stretch> DataStretches(int fd, std::int64_t size) {
  std::vector<Stretch> stretches;
  for (off_t at = 0; at < size;) {
    const off_t data = lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = lseek(fd, data, SEEK_HOLE);
    stretches.push_back({data, hole - data});
    at = hole;
  }
  return stretches;
}

// True when both files hold the same bytes: every stretch that either says
// holds data reads the same in both; the rest is holes, zeros in both.
bool SameBytes(const std::string& one, const std::string& other) {
  const int a = open(one.c_str(), O_RDONLY);
  const int b = open(other.c_str(), O_RDONLY);
  struct stat info_a, info_b;
  bool same = a >= 0 && b >= 0 && fstat(a, &info_a) == 0 && fstat(b, &info_b) == 0 &&
              info_a.st_size == info_b.st_size;
  std::vector<Stretch> stretches;
  if (same) {
    stretches = DataStretches(a, info_a.st_size);
    for (const Stretch& stretch : DataStretches(b, info_b.st_size)) stretches.push_back(stretch);
  }
  for (const Stretch& stretch : stretches) {
    std::vector<std::uint8_t> bytes_a(static_cast<std::size_t>(stretch.length));
    std::vector<std::uint8_t> bytes_b(bytes_a.size());
    same = same && pread(a, bytes_a.data(), bytes_a.size(), stretch.offset) == stretch.length &&
           pread(b, bytes_b.data(), bytes_b.size(), stretch.offset) == stretch.length &&
           bytes_a == bytes_b;
  }
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  return same;
}

std::int64_t AllocatedBytes(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_blocks) * 512 : -1;
}

TEST(BackupCopyTest, HolesStayHolesAndTheBytesAreTheSame) {
  const std::int64_t size = 64 * kMiB;
  {
    TempDir probe;
    if (AllocatedBytes(WriteSparse(probe, "probe", size, {{0, 4096}})) >= size) {
      GTEST_SKIP() << "the file system here keeps no holes: a dense copy is right";
    }
  }
  const struct {
    const char* what;
    std::vector<Stretch> stretches;
  } cases[] = {
      {"data, then a hole to the end", {{0, 4096}}},
      {"a hole, then data to the end", {{size - 4096, 4096}}},
      {"nothing but a hole", {}},
      // Longer than the copy's 1 MiB steps, and not on their bounds.
      {"data, hole, data, hole", {{0, 8192}, {32 * kMiB + 100, 3 * kMiB}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = WriteSparse(dir, "sparse.910", size, c.stretches);
    FileSession session = Changing();
    ASSERT_FALSE(session.Open(name));
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::string reason;
    const auto started = std::chrono::steady_clock::now();
    const std::optional<std::string> saved = session.SaveBackup(
        [&progress](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); },
        reason);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(saved) << reason;
    EXPECT_EQ(*saved, name + ".bak");
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_TRUE(SameBytes(name, *saved));
    EXPECT_LE(AllocatedBytes(*saved), AllocatedBytes(name) + kMiB);
    // Told as it goes, never backwards, ending with the whole file.
    ASSERT_FALSE(progress.empty());
    for (std::size_t k = 1; k < progress.size(); ++k) {
      EXPECT_LE(progress[k - 1].first, progress[k].first);
    }
    EXPECT_EQ(progress.back(), std::make_pair(size, size));
    session.Abandon();
  }
}

// Shortens the file it reads once armed, as another program that ignores
// the lock could while the backup is copied.
class ShorteningCalls : public FileCalls {
 public:
  std::int64_t ReadAt(FileHandle file, void* buffer, std::size_t count,
                      std::int64_t offset) override {
    if (shorten_to >= 0) {
      EXPECT_EQ(ftruncate(static_cast<int>(file), shorten_to), 0);
      shorten_to = -1;
    }
    return FileCalls::ReadAt(file, buffer, count, offset);
  }
  std::int64_t shorten_to = -1;
};

TEST(BackupCopyTest, AFileShortenedWhileCopiedLeavesNoBackup) {
  // Shortened to the end of the first stretch, or within it: either way the
  // copy must not be saved with the lost end as zeros.
  for (const std::int64_t shorten_to : {std::int64_t{4096}, std::int64_t{100}}) {
    SCOPED_TRACE(shorten_to);
    TempDir dir;
    const std::string name =
        WriteSparse(dir, "short.910", 8 * kMiB, {{0, 4096}, {4 * kMiB, 4096}});
    ShorteningCalls calls;
    FileSession session(calls, SessionAccess::kChange);
    ASSERT_FALSE(session.Open(name));
    calls.shorten_to = shorten_to;
    std::string reason;
    EXPECT_FALSE(session.SaveBackup({}, reason));
    EXPECT_EQ(reason, "Input/output error");
    EXPECT_FALSE(FileExists(name + ".bak"));
    EXPECT_EQ(testing::PartialFilesIn(dir.Path()), std::vector<std::string>{});
  }
}
#endif  // !defined(_WIN32)

}  // namespace
}  // namespace rfretune
