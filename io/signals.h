// The signals that end the program and can be caught. Each of them puts the
// terminal back before the program ends, and each is held off while bytes
// are being written to the data file, so that no write is cut in half. On
// Windows the console's control events (Ctrl-C, Ctrl-Break, the window
// closing) take their place.
#ifndef RFRETUNE_IO_SIGNALS_H_
#define RFRETUNE_IO_SIGNALS_H_

#if defined(_WIN32)

namespace rfretune {

// Holds the console's control events back for as long as it lives: the
// handler that ends the program waits until it is gone.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

}  // namespace rfretune

#else

#include <signal.h>

#include <array>

namespace rfretune {

inline constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// Holds the ending signals back for as long as it lives; one that arrives
// meanwhile takes effect when it ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kEndingSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace rfretune

#endif  // defined(_WIN32)

#endif  // RFRETUNE_IO_SIGNALS_H_
