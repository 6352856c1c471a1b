// Signal handling for the inline terminal platform: the handlers only raise flags, and the waits
// sleep so that a signal wakes them at once.
#pragma once

#include <csignal>
#include <cstdint>
#include <iterator>

namespace dv {

// The signals the inline platform acts on at its next wait.
inline constexpr int kInlineHandledSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                                SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP};

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM
// and SIGTSTP (no SA_RESTART, so a blocked write returns EINTR): every signal whose default
// action would end the program ends it through the platform, which gives the terminal back.
// A write to a closed output fails with EPIPE. The destructor puts the earlier dispositions back.
class InlineSignals {
 public:
  InlineSignals();
  ~InlineSignals();
  InlineSignals(const InlineSignals&) = delete;
  InlineSignals& operator=(const InlineSignals&) = delete;

  // The first ending signal that arrived (any of the handled ones but SIGTSTP), or 0.
  int PendingEnd() const;
  // Whether a SIGTSTP arrived; clears it.
  bool TakeStop();

  // Sleeps until the monotonic deadline (nanoseconds) or until a signal arrives, whichever is
  // first, with no window in which a signal could be missed. Returns true at the deadline.
  bool SleepUntil(std::int64_t deadlineNs) const;

  // Stops the process as the terminal's suspend key would, returning once it is continued, or
  // at once where no shell could continue it.
  void StopSelf();

  static std::int64_t NowNs();

 private:
  struct sigaction saved_[std::size(kInlineHandledSignals)];
};

}  // namespace dv
