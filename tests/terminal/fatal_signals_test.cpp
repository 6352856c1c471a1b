// The fatal signals' guard on real faults, in a child process: a write to an unmapped page, a
// stack that overflows (handled on the guard's own stack), an abort, a real-time signal. The child's restore reaches
// its output whole and the child still dies of the fault's signal.
#include "platform/fatal_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace dv {
namespace {

// Deep enough to overflow any stack; the volatile buffer keeps each frame.
volatile long gDepthLimit = 1L << 40;
long Recurse(long depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return depth < gDepthLimit ? Recurse(depth + 1) + frame[0] : 0;
}

struct Outcome {
  std::string written;
  int signal = 0;
};

// Runs fault in a child armed with a restore that goes to a pipe.
Outcome RunFaulting(const std::function<void()>& fault) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    FatalSignalGuard guard;
    guard.Arm(fds[1], "restored", -1, nullptr);
    fault();
    ::_exit(0);
  }
  ::close(fds[1]);
  Outcome outcome;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) outcome.written.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

TEST(FatalSignals, AWriteToAnUnmappedPageRestoresAndEndsWithSigsegv) {
  const Outcome o = RunFaulting([] {
    volatile std::uintptr_t page = 4096;  // below every mapping; not null, which UBSan reports
    *reinterpret_cast<volatile int*>(page) = 1;
  });
  EXPECT_EQ(o.written, "restored");
  EXPECT_EQ(o.signal, SIGSEGV);
}

TEST(FatalSignals, AStackOverflowIsHandledOnTheGuardsOwnStack) {
  const Outcome o = RunFaulting([] { std::exit(static_cast<int>(Recurse(0))); });
  EXPECT_EQ(o.written, "restored");
  EXPECT_EQ(o.signal, SIGSEGV);
}

TEST(FatalSignals, AnAbortRestoresAndEndsWithSigabrt) {
  const Outcome o = RunFaulting([] { std::abort(); });
  EXPECT_EQ(o.written, "restored");
  EXPECT_EQ(o.signal, SIGABRT);
}

TEST(FatalSignals, ARealTimeSignalRestoresAndEndsWithItsDefaultAction) {
  const Outcome o = RunFaulting([] { ::raise(SIGRTMIN); });
  EXPECT_EQ(o.written, "restored");
  EXPECT_EQ(o.signal, SIGRTMIN);
}

}  // namespace
}  // namespace dv
