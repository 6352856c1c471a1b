// The fatal signals' handler and what it gives back. The restore is prepared by the platform
// in one of two buffers and published by switching an index, so that a signal arriving while
// the next one is written still finds a whole restore. This is the platform's signal state at
// namespace scope: a signal handler can reach nothing else.
#include "platform/fatal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dv {

namespace {

constexpr std::size_t kRestoreBytes = 1024;
// Room for the handler and for what the sanitizers do inside it.
constexpr std::size_t kAlternateStackBytes = 64 * 1024;

struct Restore {
  char bytes[kRestoreBytes];
  std::size_t length;
  int outFd;
  int inFd;
  bool haveSettings;
  termios settings;
};

Restore gRestores[2] = {};
volatile std::sig_atomic_t gArmed = -1;  // the buffer in use, or -1: nothing to give back
volatile std::sig_atomic_t gHandling = 0;

// Writes what the terminal takes at once; a terminal that stops reading loses the rest.
void WriteNow(int fd, const char* bytes, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  // The descriptor is shared with the shell, which must get it back as it was.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
}

extern "C" void OnFatalSignal(int signo) {
  const int savedErrno = errno;
  const int armed = gArmed;
  if (gHandling == 0 && armed >= 0) {
    gHandling = 1;  // a second fatal signal inside the restore only ends the program
    const Restore& r = gRestores[armed];
    if (r.outFd >= 0) WriteNow(r.outFd, r.bytes, r.length);
    if (r.haveSettings) ::tcsetattr(r.inFd, TCSANOW, &r.settings);
  }
  // The default action, now: the signal is raised again and let through. A fault caught here
  // returns to its instruction, which faults again, with the default action in place.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signo, &fallback, nullptr);
  ::raise(signo);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  errno = savedErrno;
}

}  // namespace

std::vector<int> FatalSignalList() {
  std::vector<int> list(std::begin(kFatalSignals), std::end(kFatalSignals));
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) list.push_back(signo);
  return list;
}

FatalSignalGuard::FatalSignalGuard()
    : signals_(FatalSignalList()), previous_(signals_.size()), stack_(kAlternateStackBytes) {
  gArmed = -1;
  gHandling = 0;
  stack_t stack{};
  stack.ss_sp = stack_.data();
  stack.ss_size = stack_.size();
  stackSet_ = ::sigaltstack(&stack, &previousStack_) == 0;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  // Every fatal signal waits while the restore runs: the terminal is given back once, whole.
  for (int signo : signals_) sigaddset(&action.sa_mask, signo);
  action.sa_flags = SA_ONSTACK;
  for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &action, &previous_[i]);
}

FatalSignalGuard::~FatalSignalGuard() {
  gArmed = -1;
  for (std::size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &previous_[i], nullptr);
  if (stackSet_) ::sigaltstack(&previousStack_, nullptr);
}

void FatalSignalGuard::Arm(int outFd, std::string_view restore, int inFd,
                           const termios* settings) {
  const int next = gArmed == 0 ? 1 : 0;
  Restore& r = gRestores[next];
  r.length = std::min(restore.size(), kRestoreBytes);
  std::memcpy(r.bytes, restore.data(), r.length);
  r.outFd = outFd;
  r.inFd = inFd;
  r.haveSettings = settings != nullptr;
  if (settings != nullptr) r.settings = *settings;
  gArmed = next;
}

void FatalSignalGuard::Disarm() { gArmed = -1; }

}  // namespace dv
