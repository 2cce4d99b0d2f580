// The signals that end the program, and what the program does before it
// ends by one. The handlers are in place for the whole run, whatever the
// mode: each removes the files registered with RemoveOnEndingSignal, puts
// the terminal back if a RawTerminal made it raw, and then lets the signal
// take its usual effect, so that the program still ends by that signal.
//
// Two kinds of signal end the program on Linux. The asynchronous ones
// (SIGHUP, SIGINT, SIGTERM, the real-time signals, ...) come from outside
// and can wait: they are held off while bytes are being written to the data
// file, so that no write is cut in half. The synchronous ones (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) say the program itself
// has gone wrong and are never held off; in a sanitizer build the
// sanitizers' own handlers take them, and the program installs none.
// SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file-size
// limit makes a write fail instead (see PrepareStandardStreams). A signal
// that was ignored when the program started stays ignored.
//
// On Windows the console's control events (Ctrl-C, Ctrl-Break, the window
// closing) take the place of the signals: they wait for a write to end,
// remove the registered files and put the console back.
#ifndef RFRETUNE_IO_SIGNALS_H_
#define RFRETUNE_IO_SIGNALS_H_

#if !defined(_WIN32)
#include <signal.h>
#endif

#include <cstddef>
#include <string_view>

namespace rfretune {

// Puts the handlers in place for the rest of the run; once is enough, and
// a second call does nothing. PrepareStandardStreams calls it, at the start
// of the program.
void InstallEndingSignalHandlers();

// Holds the asynchronous ending signals (on Windows, the console's control
// events) back for as long as it lives; one that arrives meanwhile takes
// effect when it ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

#if !defined(_WIN32)
 private:
  sigset_t previous_;
#endif
};

// While it lives, an ending signal removes the file of that name before
// the program ends: for a file that must not outlive a run cut short, such
// as a copy being written under a temporary name. The name is copied in
// when it is registered, so that the handler neither allocates nor reads a
// string that may be changing. Make the file and register it while an
// EndingSignalsHeld lives, so that no signal finds the file made but not
// registered, and never register a name before the file is made: the
// handler would remove whatever file has that name. On Windows a file that
// is still open without delete sharing cannot be removed.
class RemoveOnEndingSignal {
 public:
  // Longer names, in bytes, are not registered.
  static constexpr std::size_t kMaxNameLength = 4095;
  // How many names may be registered at once.
  static constexpr int kMaxRegistered = 4;

  explicit RemoveOnEndingSignal(std::string_view name);
  ~RemoveOnEndingSignal();
  RemoveOnEndingSignal(const RemoveOnEndingSignal&) = delete;
  RemoveOnEndingSignal& operator=(const RemoveOnEndingSignal&) = delete;

  // False when the name is too long, holds a NUL byte, or kMaxRegistered
  // names are registered already: then an ending signal leaves the file.
  bool Registered() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace rfretune

#endif  // RFRETUNE_IO_SIGNALS_H_
