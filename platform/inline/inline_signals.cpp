// Signal flags and signal-aware sleeping for the inline terminal platform.
#include "platform/inline/inline_signals.h"

#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include "platform/signal_exit.h"

namespace dv {

namespace {

// Written only by the handler below and read by the waits; nothing else is global.
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gStopRequested = 0;

constexpr auto& kHandled = kInlineHandledSignals;

extern "C" void OnSignal(int signo) {
  if (signo == SIGTSTP) {
    gStopRequested = 1;
  } else if (gEndSignal == 0) {
    gEndSignal = signo;
  }
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signo : kHandled) sigaddset(&set, signo);
  return set;
}

}  // namespace

InlineSignals::InlineSignals() {
  gEndSignal = 0;
  gStopRequested = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a write blocked by the terminal returns EINTR
  int i = 0;
  for (int signo : kHandled) sigaction(signo, &action, &saved_[i++]);
}

InlineSignals::~InlineSignals() {
  int i = 0;
  for (int signo : kHandled) sigaction(signo, &saved_[i++], nullptr);
}

int InlineSignals::PendingEnd() const { return gEndSignal; }

bool InlineSignals::TakeStop() {
  if (!gStopRequested) return false;
  gStopRequested = 0;
  return true;
}

std::int64_t InlineSignals::NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool InlineSignals::SleepUntil(std::int64_t deadlineNs) const {
  // The signals stay blocked from the flag test until ppoll waits, which unblocks them
  // atomically, so one arriving in between still wakes the wait.
  const sigset_t handled = HandledSet();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &handled, &old);
  bool reached = false;
  if (gEndSignal == 0 && gStopRequested == 0) {
    const std::int64_t left = deadlineNs - NowNs();
    if (left <= 0) {
      reached = true;
    } else {
      timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
      ::ppoll(nullptr, 0, &ts, &old);
      reached = NowNs() >= deadlineNs;
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return reached;
}

// SIGTSTP with its default action, not SIGSTOP: the system drops it where no shell could
// continue the process (an orphaned process group), which would otherwise stay stopped for good.
void InlineSignals::StopSelf() { StopWithSuspendKeyAction(::getpid()); }

}  // namespace dv
