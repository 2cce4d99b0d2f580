#include "io/plan_text.h"

#include <cstdint>
#include <cstdio>

#include "io/file_calls.h"
#include "io/file_error.h"
#include "io/file_system.h"
#include "io/system_error.h"

namespace rfretune {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string LimitText(std::size_t limit) {
  return limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                 : std::to_string(limit) + " bytes";
}

// Appends what was read; the text is dropped and the reason returned once
// it holds more than `limit` bytes.
std::optional<std::string> TakeChunk(const char* chunk, std::size_t count, std::size_t limit,
                                     std::string& text) {
  text.append(chunk, count);
  if (text.size() <= limit) return std::nullopt;
  text.clear();
  text.shrink_to_fit();
  return "larger than " + LimitText(limit);
}

// Standard input through the C stream (the C++ streams would bring their
// buffers and locales into every run of the program).
std::optional<std::string> ReadStandardInput(std::size_t limit, std::string& text) {
  std::string chunk(kChunk, '\0');
  while (true) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stdin);
    if (auto error = TakeChunk(chunk.data(), got, limit, text)) return error;
    if (got < chunk.size()) break;
  }
  if (std::ferror(stdin)) return "a read failed";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadPlanText(const std::string& name, std::size_t limit,
                                        std::string& text) {
  text.clear();
  if (name == "-") return ReadStandardInput(limit, text);
  // Opened as data files are: a folder, FIFO or device is refused before
  // it is opened, and no program writing it (another run) is waited for.
  FileHandle file = kNoFile;
  FileIdentity identity;
  if (const std::optional<FileError> error =
          file_system::OpenExisting(name, true, file, identity)) {
    switch (error->kind) {
      case FileErrorKind::kNotFound:
        return "no such file";
      case FileErrorKind::kInUse:
        return "in use by another program";
      default:
        return error->reason;
    }
  }
  FileCalls& calls = SystemFileCalls();
  std::string chunk(kChunk, '\0');
  std::optional<std::string> failure;
  for (std::int64_t at = 0;;) {
    const std::int64_t got = calls.ReadAt(file, chunk.data(), chunk.size(), at);
    if (got < 0) {
      if (file_system::Interrupted(LastSystemError())) continue;
      failure = SystemErrorText(LastSystemError());
      break;
    }
    if (got == 0) break;
    at += got;
    if ((failure = TakeChunk(chunk.data(), static_cast<std::size_t>(got), limit, text))) break;
  }
  file_system::Close(file);
  if (failure) text.clear();
  return failure;
}

}  // namespace rfretune
