// The ending signals on Linux. Everything a handler touches is a fixed-size
// static object, and everything it calls is async-signal-safe (unlink,
// tcsetattr, sigaction, raise).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "io/signals.h"
#include "io/terminal.h"

namespace rfretune {
namespace {

// Adds the signals that end the program from outside: those whose default
// action ends it and which a program may catch, other than SIGPIPE and
// SIGXFSZ (ignored) and the synchronous ones below. The real-time signals
// are known only at run time.
void AddAsynchronousEndingSignals(sigset_t& set) {
  for (const int signal_number :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
    sigaddset(&set, signal_number);
  }
#if defined(__linux__)
  // Elsewhere some of these are ignored by default.
  for (const int signal_number : {SIGPWR, SIGSTKFLT, SIGIO}) sigaddset(&set, signal_number);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&set, signal_number);
  }
#endif
}

// The program's own faults. A sanitizer reports them itself, with the
// place of the fault, and must keep its handlers.
#if defined(RFRETUNE_SANITIZE) || defined(__SANITIZE_ADDRESS__)
constexpr bool kHandleFaults = false;
#else
constexpr bool kHandleFaults = true;
#endif
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

struct RemovalSlot {
  std::atomic<bool> armed{false};
  char name[RemoveOnEndingSignal::kMaxNameLength + 1] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flag");
RemovalSlot removal_slots[RemoveOnEndingSignal::kMaxRegistered];

void OnEndingSignal(int signal_number) {
  for (RemovalSlot& slot : removal_slots) {
    if (slot.armed.load()) unlink(slot.name);
  }
  RestoreTerminalNow();
  // The signal is blocked while its handler runs: raised again with its
  // usual action, it ends the program as soon as the handler returns. A
  // fault the processor raised would also come back by itself.
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signal_number, &usual, nullptr);
  raise(signal_number);
}

bool installed = false;

// Takes the signal over unless it was ignored when the program started: a
// shell or nohup that meant the program not to end by it is obeyed.
void Handle(int signal_number, const struct sigaction& action) {
  struct sigaction found {};
  if (sigaction(signal_number, nullptr, &found) != 0) return;
  if (found.sa_handler == SIG_IGN) return;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallEndingSignalHandlers() {
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  // No second ending signal interrupts the handler of the first.
  sigemptyset(&action.sa_mask);
  AddAsynchronousEndingSignals(action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&action.sa_mask, signal_number) == 1) Handle(signal_number, action);
  }
  if (kHandleFaults) {
    for (const int signal_number : kFaultSignals) Handle(signal_number, action);
  }
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  AddAsynchronousEndingSignals(held);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

RemoveOnEndingSignal::RemoveOnEndingSignal(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string_view::npos) {
    return;
  }
  for (int slot = 0; slot < kMaxRegistered; ++slot) {
    RemovalSlot& free = removal_slots[slot];
    if (free.armed.load()) continue;
    // The name is whole before the slot is armed: a handler that runs in
    // between sees the slot unarmed.
    std::memcpy(free.name, name.data(), name.size());
    free.name[name.size()] = '\0';
    free.armed.store(true);
    slot_ = slot;
    return;
  }
}

RemoveOnEndingSignal::~RemoveOnEndingSignal() {
  if (slot_ >= 0) removal_slots[slot_].armed.store(false);
}

}  // namespace rfretune
