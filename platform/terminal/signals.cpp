// The signal handlers and their wake-up pipe. The terminal platforms' mutable state at namespace
// scope lives here, because a signal handler can reach nothing else.
#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/monotonic_clock.h"

namespace dv {

namespace {

constexpr auto& kWatched = kWatchedSignals;

volatile std::sig_atomic_t gPending[std::size(kWatched)] = {};
volatile std::sig_atomic_t gEndSignal = 0;
// Moved by the handler after it wrote its wake-up byte: Take drains the pipe only when it has
// moved, so that a poll with nothing pending costs no read. The handler runs with the watched
// signals blocked, so no second handler can tear the count.
volatile std::sig_atomic_t gWakeCount = 0;
int gWakeRead = -1;
int gWakeWrite = -1;

void OnSignal(int signo) {
  const int savedErrno = errno;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    if (kWatched[i].signo != signo) continue;
    gPending[i] = 1;
    if (kWatched[i].bit == kSignalEnd && gEndSignal == 0) gEndSignal = signo;
  }
  if (gWakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);  // full pipe: already awake
  }
  gWakeCount = gWakeCount + 1;
  errno = savedErrno;
}

sigset_t WatchedSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const WatchedSignal& w : kWatched) sigaddset(&set, w.signo);
  return set;
}

}  // namespace

SignalWatch::SignalWatch() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gWakeRead = fds[0];
  gWakeWrite = fds[1];
  for (auto& p : gPending) p = 0;
  gEndSignal = 0;
  gWakeCount = 0;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sa.sa_mask = WatchedSet();
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;  // a child's end wakes the wait, its stop does not
    ::sigaction(kWatched[i].signo, &sa, &previous_[i]);
  }
  installed_ = true;
}

SignalWatch::~SignalWatch() {
  if (!installed_) return;
  for (std::size_t i = 0; i < std::size(kWatched); ++i)
    ::sigaction(kWatched[i].signo, &previous_[i], nullptr);
  ::close(gWakeRead);
  ::close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

int SignalWatch::WakeFd() const { return gWakeRead; }

int SignalWatch::EndingSignalOf(unsigned bits) const {
  if (bits & kSignalHangUp) return SIGHUP;
  if (bits & kSignalTerminate) return SIGTERM;
  if (bits & kSignalEnd) return gEndSignal;
  if (bits & kSignalInterrupt) return SIGINT;
  return 0;
}

bool SignalWatch::SleepUntilUs(std::uint64_t deadlineUs) const {
  for (;;) {
    if (Peek() != 0) return false;
    const std::uint64_t now = NowUs();
    if (now >= deadlineUs) return true;
    const std::uint64_t left = deadlineUs - now;
    const timespec wait{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    pollfd p{gWakeRead, POLLIN, 0};
    if (::ppoll(&p, 1, &wait, nullptr) > 0) return NowUs() >= deadlineUs;
  }
}

unsigned SignalWatch::Peek() const {
  unsigned bits = 0;
  for (std::size_t i = 0; i < std::size(kWatched); ++i)
    if (gPending[i]) bits |= kWatched[i].bit;
  return bits;
}

bool SignalWatch::HangUpWithin(int ms) {
  if ((Take() & kSignalHangUp) != 0) return true;
  SleepUntilUs(NowUs() + static_cast<std::uint64_t>(ms) * 1000);
  return (Take() & kSignalHangUp) != 0;
}

unsigned SignalWatch::Take() {
  const std::sig_atomic_t count = gWakeCount;
  if (count != drainedCount_) {
    char drain[64];
    while (::read(gWakeRead, drain, sizeof drain) > 0) {
    }
    drainedCount_ = count;
  }
  unsigned bits = 0;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    if (gPending[i]) {
      gPending[i] = 0;
      bits |= kWatched[i].bit;
    }
  }
  return bits;
}

}  // namespace dv
