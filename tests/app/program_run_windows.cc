// The built program run through pipes on Windows: CreateProcessW with the
// pipe ends as its standard handles, a thread per output pipe reading what
// it prints.
#include <windows.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "io/system_error.h"
#include "io/wide_text.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune::testing {
namespace {


// One argument on a command line, quoted as the C runtime's parser reads it
// back: backslashes count only before a quote.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The test's environment with the launch's settings added, as
// CreateProcessW takes it.
std::wstring Environment(const std::vector<std::string>& settings) {
  std::wstring block;
  wchar_t* current = GetEnvironmentStringsW();
  for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
    block += entry;
    block += L'\0';
  }
  FreeEnvironmentStringsW(current);
  for (const std::string& setting : settings) {
    block += WideFromUtf8(setting);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

bool StreamAvailable(Stream stream, std::string& why) {
  switch (stream) {
    case Stream::kFull:
      why = "Windows has no device on which every write fails as on a full disk";
      return false;
    case Stream::kNonBlockingPipe:
      why = "a non-blocking standard input is a Linux descriptor flag";
      return false;
    default:
      return true;
  }
}

std::string IoErrorText() { return SystemErrorText(IoFailureError()); }

std::string BrokenPipeText() { return SystemErrorText(ERROR_NO_DATA); }

struct PipedProgram::Running {
  PROCESS_INFORMATION process{};
  HANDLE in = nullptr;
  std::mutex mutex;  // guards the texts the readers add to
  std::vector<std::thread> readers;
  bool started = false;
};

PipedProgram::PipedProgram(const Launch& launch) : running_(std::make_unique<Running>()) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr;
  HANDLE out_read = nullptr, out_write = nullptr;
  HANDLE err_read = nullptr, err_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherited, 0) ||
      !CreatePipe(&out_read, &out_write, &inherited, 0) ||
      !CreatePipe(&err_read, &err_write, &inherited, 0)) {
    return;
  }
  // The test's own ends stay with the test.
  for (HANDLE own : {in_write, out_read, err_read})
    SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
  if (launch.out == Stream::kBrokenPipe) CloseIfOpen(out_read);
  if (launch.err == Stream::kBrokenPipe) CloseIfOpen(err_read);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = launch.in == Stream::kClosed ? nullptr : in_read;
  startup.hStdOutput = launch.out == Stream::kClosed ? nullptr : out_write;
  startup.hStdError = launch.err == Stream::kClosed ? nullptr : err_write;

  std::wstring command_line = Quoted(WideFromUtf8(launch.program));
  for (const std::string& argument : launch.arguments) {
    command_line += L" " + Quoted(WideFromUtf8(argument));
  }
  std::wstring environment = Environment(launch.environment);
  const std::wstring program = WideFromUtf8(launch.program);
  // Wine, busy starting many programs at once, now and then fails to start
  // one; a second try is the test's business, not the program's.
  for (int attempt = 0; attempt < 3 && !running_->started; ++attempt) {
    running_->started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                       CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                                       &startup, &running_->process) != 0;
    if (!running_->started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!running_->started) {
    // Said where a test shows what the program printed, so that a run that
    // never started is not taken for one that failed.
    done_.errors = "CreateProcessW failed: " + SystemErrorText(static_cast<int>(GetLastError()));
  }
  // The program's ends are the program's alone now, so that its output
  // pipes end when it does.
  CloseIfOpen(in_read);
  CloseIfOpen(out_write);
  CloseIfOpen(err_write);
  running_->in = in_write;
  for (auto [pipe, text] :
       {std::pair{out_read, &done_.output}, std::pair{err_read, &done_.errors}}) {
    if (pipe == nullptr) continue;
    running_->readers.emplace_back([this, pipe, text] {
      char buffer[4096];
      DWORD got = 0;
      while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard<std::mutex> lock(running_->mutex);
        text->append(buffer, got);
      }
      CloseHandle(pipe);
    });
  }
}

PipedProgram::~PipedProgram() {
  if (running_->started) {
    TerminateProcess(running_->process.hProcess, 1);
    End();
  }
  CloseInput();
  for (std::thread& reader : running_->readers) {
    if (reader.joinable()) reader.join();
  }
}

void PipedProgram::Send(const std::string& text) {
  DWORD put = 0;
  if (running_->in != nullptr) {
    WriteFile(running_->in, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  }
}

void PipedProgram::CloseInput() { CloseIfOpen(running_->in); }

bool PipedProgram::WaitForOutput(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(running_->mutex);
      if (done_.output.find(text) != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Finished PipedProgram::End(bool close_input) {
  if (close_input) CloseInput();
  if (running_->started) {
    const DWORD limit = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kLongestRun).count());
    if (WaitForSingleObject(running_->process.hProcess, limit) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "the program did not end within " << kLongestRun.count()
                    << " s and was killed";
      TerminateProcess(running_->process.hProcess, 1);
      WaitForSingleObject(running_->process.hProcess, INFINITE);
    }
    DWORD status = 0;
    GetExitCodeProcess(running_->process.hProcess, &status);
    done_.status = static_cast<int>(status);
    CloseHandle(running_->process.hProcess);
    CloseHandle(running_->process.hThread);
    running_->started = false;
  }
  for (std::thread& reader : running_->readers) {
    if (reader.joinable()) reader.join();
  }
  return done_;
}

FileHolder::FileHolder(const std::string& name) {
  const HANDLE handle = CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    held_ = true;
  }
}

FileHolder::~FileHolder() {
  if (held_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace rfretune::testing
