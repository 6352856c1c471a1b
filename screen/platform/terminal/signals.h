// Signal handling for the terminal platform. The handlers only note the signal and wake the
// platform's wait through a pipe; the platform acts on them when it next waits or polls.
#pragma once

#include <csignal>

namespace dv {

// Bits of the signals that arrived since the last Take.
enum SignalBits : unsigned {
  kSignalInterrupt = 1u << 0,  // SIGINT: becomes a Ctrl-C key
  kSignalTerminate = 1u << 1,  // SIGTERM: end at once
  kSignalHangUp = 1u << 2,     // SIGHUP: the terminal is gone
  kSignalResize = 1u << 3,     // SIGWINCH
  kSignalStop = 1u << 4,       // SIGTSTP: suspend as Ctrl-Z does
  kSignalContinue = 1u << 5,   // SIGCONT: the terminal may need a repaint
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
  // Stops the program's whole process group as the terminal's own suspend key would, so that a
  // shell script waiting for the program stops with it. Where no shell could continue the group
  // (an orphaned group, e.g. the program run straight in a new terminal window) the stop is
  // dropped by the system and this returns at once.
  void StopProcessGroup();

 private:
  bool installed_ = false;
  struct sigaction previous_[6] = {};
};

}  // namespace dv
