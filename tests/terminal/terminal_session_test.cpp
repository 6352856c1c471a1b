// The terminal session on a pseudo-terminal whose other side stops reading: a write waits for
// room until the terminal takes bytes again, its deadline passes, or a signal says to give up;
// a sleep ends at its deadline or at a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "platform/terminal/terminal_session.h"

namespace dv {
namespace {

using Clock = std::chrono::steady_clock;

// A pty whose master reads only when told to: its slave fills up and stops taking bytes.
class StalledPty {
 public:
  StalledPty() {
    ok_ = ::openpty(&master_, &slave_, nullptr, nullptr, nullptr) == 0;
    if (!ok_) return;
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
  }
  ~StalledPty() {
    if (ok_) ::close(master_), ::close(slave_);
  }
  StalledPty(const StalledPty&) = delete;
  StalledPty& operator=(const StalledPty&) = delete;
  bool Ok() const { return ok_; }
  int Slave() const { return slave_; }
  // Reads everything the slave side wrote until nothing comes for idleMs.
  std::size_t Drain(int idleMs) const {
    std::size_t total = 0;
    char buffer[65536];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, idleMs) <= 0) return total;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return total;
      total += static_cast<std::size_t>(n);
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  bool ok_ = false;
};

// Far more than a pty's buffer holds.
const std::string kBig(4 << 20, 'x');

// The signal ends the program unless it is Ctrl-C, which lets the bytes go out first.
std::function<bool()> AbandonForEndingSignals(SignalWatch& signals) {
  return [&signals] {
    const int signo = signals.EndingSignalOf(signals.Peek());
    return signo != 0 && signo != SIGINT;
  };
}

void SignalAfter(int signo, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  ::kill(::getpid(), signo);
}

TEST(TerminalSession, AnEndingSignalAbandonsAWriteTheTerminalHasNoRoomFor) {
  for (int signo : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(signo);
    StalledPty pty;
    ASSERT_TRUE(pty.Ok());
    TerminalSession session(pty.Slave(), pty.Slave());
    ASSERT_TRUE(session.Installed());
    std::thread later(SignalAfter, signo, std::chrono::milliseconds(200));
    const auto start = Clock::now();
    // The deadline only keeps a broken wake from hanging the test.
    const WriteResult result =
        session.Write(kBig, 8000, AbandonForEndingSignals(session.Signals()));
    const auto took = Clock::now() - start;
    later.join();
    EXPECT_EQ(result.outcome, WriteOutcome::Abandoned);
    EXPECT_GE(took, std::chrono::milliseconds(150)) << "it waited for room first";
    EXPECT_LT(took, std::chrono::seconds(8));
    EXPECT_EQ(session.Signals().EndingSignalOf(session.Signals().Take()), signo);
    EXPECT_LT(pty.Drain(100), kBig.size());
  }
}

TEST(TerminalSession, CtrlCLetsTheWriteFinishOnceTheTerminalReadsAgain) {
  StalledPty pty;
  ASSERT_TRUE(pty.Ok());
  TerminalSession session(pty.Slave(), pty.Slave());
  ASSERT_TRUE(session.Installed());
  std::thread later(SignalAfter, SIGINT, std::chrono::milliseconds(100));
  std::size_t read = 0;
  // The terminal starts reading again well after the signal.
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    read = pty.Drain(2000);
  });
  const WriteResult result = session.Write(kBig, -1, AbandonForEndingSignals(session.Signals()));
  later.join();
  reader.join();
  EXPECT_EQ(result.outcome, WriteOutcome::Written);
  EXPECT_EQ(read, kBig.size());
  EXPECT_EQ(session.Signals().Take() & kSignalInterrupt, kSignalInterrupt) << "still pending";
}

TEST(TerminalSession, AWriteGivesUpWhenTheTerminalTakesNothingForItsDeadline) {
  StalledPty pty;
  ASSERT_TRUE(pty.Ok());
  TerminalSession session(pty.Slave(), pty.Slave());
  const auto start = Clock::now();
  const WriteResult result = session.Write(kBig, 300);
  const auto took = Clock::now() - start;
  EXPECT_EQ(result.outcome, WriteOutcome::TimedOut);
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(10));
  // Without abandon a signal does not cut the wait short: it times out all the same.
  std::thread later(SignalAfter, SIGTERM, std::chrono::milliseconds(50));
  EXPECT_EQ(session.Write(kBig, 300).outcome, WriteOutcome::TimedOut);
  later.join();
  EXPECT_EQ(session.Signals().Take() & kSignalTerminate, kSignalTerminate);
}

TEST(TerminalSession, ASleepEndsAtItsDeadlineOrAtASignal) {
  StalledPty pty;
  ASSERT_TRUE(pty.Ok());
  TerminalSession session(pty.Slave(), pty.Slave());
  auto start = Clock::now();
  EXPECT_TRUE(session.SleepUntilUs(NowUs() + 150000));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150)) << "never early";

  std::thread later(SignalAfter, SIGWINCH, std::chrono::milliseconds(100));
  start = Clock::now();
  EXPECT_FALSE(session.SleepUntilUs(NowUs() + 20000000));
  later.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(session.Signals().Take(), kSignalResize);
  // A signal noted and not yet taken ends the next sleep at once.
  ::kill(::getpid(), SIGWINCH);
  EXPECT_FALSE(session.SleepUntilUs(NowUs() + 20000000));
  EXPECT_EQ(session.Signals().Take(), kSignalResize);
}

}  // namespace
}  // namespace dv
