// The exit code after a signal, the stop of the suspend key, and non-blocking writes for the
// terminal restore after a signal.
#include "platform/signal_exit.h"

#include <fcntl.h>

#include <csignal>

namespace dv {

int ExitCodeForSignal(int signo) { return signo == SIGINT ? 255 : 128 + signo; }

int EndAsTheSignalSays(int signo, int code) {
  if (signo <= 0 || signo == SIGINT) return code;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signo, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signo);
  return code;  // not reached for a signal whose default action ends the process
}

void StopWithSuspendKeyAction(int target) {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction watching {};
  ::sigaction(SIGTSTP, &stop, &watching);
  ::kill(target, SIGTSTP);  // delivered, and acted on, before kill returns
  ::sigaction(SIGTSTP, &watching, nullptr);
}

NonBlockingWrites::NonBlockingWrites(int fd) : fd_(fd) {
  if (fd_ < 0) return;
  flags_ = ::fcntl(fd_, F_GETFL);
  if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
}

NonBlockingWrites::~NonBlockingWrites() {
  if (fd_ >= 0 && flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
}

}  // namespace dv
