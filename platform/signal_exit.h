// How the platforms end a program that a signal ends: the exit code, and a terminal restore
// that never waits for the terminal.
#pragma once

namespace dv {

// The exit code of a program ended by a signal: 255 for SIGINT (as after Ctrl-C), otherwise
// 128 + the signal, as the shell reports a process that the signal killed.
int ExitCodeForSignal(int signo);

// What main returns after a ProgramExit: the exit code, or, for a program ended by a signal,
// no return at all: the signal is raised again with its default action, so that the parent sees
// the signal (a shell script stops too, a core is dumped where the signal dumps one). SIGINT
// keeps exit code 255, the Ctrl-Break end.
int EndAsTheSignalSays(int signo, int code);

// Stops as the terminal's suspend key would: SIGTSTP with its default action, sent to target
// (0: the whole process group, so a script running the program stops with it; or a pid). It
// returns once continued, or at once where no shell could continue (an orphaned group), as the
// system then drops the stop.
void StopWithSuspendKeyAction(int target);

// Makes writes to fd fail (EAGAIN) instead of waiting while it lives, then puts the descriptor's
// flags back: a program ended by a signal gives the terminal back without ever blocking on a
// terminal that has stopped reading; on a closed terminal the writes simply fail.
class NonBlockingWrites {
 public:
  explicit NonBlockingWrites(int fd);
  ~NonBlockingWrites();
  NonBlockingWrites(const NonBlockingWrites&) = delete;
  NonBlockingWrites& operator=(const NonBlockingWrites&) = delete;

 private:
  int fd_;
  int flags_ = -1;
};

}  // namespace dv
