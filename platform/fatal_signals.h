// The signals that end a program without its platform waiting for them: a crash (SIGSEGV,
// SIGBUS, SIGABRT, ...), a resource limit (SIGXCPU, SIGXFSZ), the profiling and real-time
// signals. Their handler gives the terminal back at once, from the handler itself, with writes
// that never wait, and then lets the signal end the program with its default action, so a crash
// still dumps core and the shell still reports the signal.
#pragma once

#include <termios.h>

#include <csignal>
#include <string_view>
#include <vector>

namespace dv {

// The signals with a fixed number; the real-time signals SIGRTMIN..SIGRTMAX come on top.
inline constexpr int kFatalSignals[] = {SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                                        SIGSEGV, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                        SIGPROF, SIGIO,     SIGPWR,  SIGSYS};

// Every signal the guard handles: kFatalSignals and the real-time signals.
std::vector<int> FatalSignalList();

// Installs the handlers (on an alternate stack of their own, so that a stack overflow is
// handled too) for its lifetime; one per process. Until Arm, a fatal signal restores nothing.
class FatalSignalGuard {
 public:
  FatalSignalGuard();
  ~FatalSignalGuard();
  FatalSignalGuard(const FatalSignalGuard&) = delete;
  FatalSignalGuard& operator=(const FatalSignalGuard&) = delete;

  // What a fatal signal does to the terminal from now on: writes restore to outFd (cut to the
  // guard's buffer, 1 KiB) and, when settings is set, puts the line settings of inFd back.
  void Arm(int outFd, std::string_view restore, int inFd, const termios* settings);
  // Nothing to give back (the terminal is the shell's while the program is stopped).
  void Disarm();

 private:
  std::vector<int> signals_;
  std::vector<struct sigaction> previous_;
  std::vector<char> stack_;
  stack_t previousStack_{};
  bool stackSet_ = false;
};

}  // namespace dv
