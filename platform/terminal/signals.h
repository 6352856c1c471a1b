// Signal handling for both terminal platforms. The handlers only note the signal and wake the
// platform's wait through a pipe; the platform acts on them when it next waits or polls, and
// every wait of the platform (keys, pauses, printer outputs, a terminal with no room) wakes for
// that pipe. Every signal whose default action would end the program is caught, so that the
// terminal is always given back first. The handlers restart interrupted system calls: no wait
// relies on EINTR, since the pipe wakes each one.
#pragma once

#include <csignal>
#include <cstdint>
#include <iterator>

namespace dv {

// Bits of the signals that arrived since the last Take.
enum SignalBits : unsigned {
  kSignalInterrupt = 1u << 0,  // SIGINT: ends as the Ctrl-C key does, at once
  kSignalTerminate = 1u << 1,  // SIGTERM: end at once
  kSignalHangUp = 1u << 2,     // SIGHUP: end at once (the terminal may be gone)
  kSignalResize = 1u << 3,     // SIGWINCH
  kSignalStop = 1u << 4,       // SIGTSTP: suspend as Ctrl-Z does
  kSignalContinue = 1u << 5,   // SIGCONT: the terminal may need a repaint
  kSignalEnd = 1u << 6,        // SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM: end at once
  kSignalChild = 1u << 7,      // SIGCHLD: a printer command may have ended
};

struct WatchedSignal {
  int signo;
  unsigned bit;
};

// The signals the platform acts on at its next wait.
inline constexpr WatchedSignal kWatchedSignals[] = {
    {SIGINT, kSignalInterrupt}, {SIGTERM, kSignalTerminate}, {SIGHUP, kSignalHangUp},
    {SIGWINCH, kSignalResize},  {SIGTSTP, kSignalStop},      {SIGCONT, kSignalContinue},
    {SIGQUIT, kSignalEnd},      {SIGPIPE, kSignalEnd},       {SIGUSR1, kSignalEnd},
    {SIGUSR2, kSignalEnd},      {SIGALRM, kSignalEnd},       {SIGCHLD, kSignalChild},
};

// Installs the handlers for its lifetime; there is one per process.
class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool Installed() const { return installed_; }
  // Becomes readable when a signal arrives; for poll.
  int WakeFd() const;
  // The signals noted since the last call; clears them.
  unsigned Take();
  // The signals noted and not yet taken; clears nothing.
  unsigned Peek() const;
  // The signal that ends the program among bits, or 0: a hang-up first (the terminal may be
  // going), then SIGTERM, the signals behind kSignalEnd, and SIGINT.
  int EndingSignalOf(unsigned bits) const;
  // For a terminal found closed: whether the hang-up signal came or comes within ms (the system
  // sends it right after the terminal stops giving input). Takes every noted signal.
  bool HangUpWithin(int ms);
  // Waits until the monotonic clock (NowUs) reaches deadlineUs or a signal arrives. True at
  // the deadline. A signal that arrived since the last Take ends the wait at once.
  bool SleepUntilUs(std::uint64_t deadlineUs) const;

 private:
  bool installed_ = false;
  std::sig_atomic_t drainedCount_ = 0;  // the handlers' wake count when the pipe was last drained
  struct sigaction previous_[std::size(kWatchedSignals)] = {};
};

}  // namespace dv
