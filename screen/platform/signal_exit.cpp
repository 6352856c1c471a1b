// The exit code after a signal, and non-blocking writes for the terminal restore after one.
#include "screen/platform/signal_exit.h"

#include <fcntl.h>

#include <csignal>

namespace dv {

int ExitCodeForSignal(int signo) { return signo == SIGINT ? 255 : 128 + signo; }

NonBlockingWrites::NonBlockingWrites(int fd) : fd_(fd) {
  if (fd_ < 0) return;
  flags_ = ::fcntl(fd_, F_GETFL);
  if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
}

NonBlockingWrites::~NonBlockingWrites() {
  if (fd_ >= 0 && flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
}

}  // namespace dv
