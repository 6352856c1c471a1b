// The terminal platform: the presenter, the keyboard and the signals put together behind the
// Platform interface, and the terminal's lifecycle from start to the last byte after exit.
#include "screen/platform/terminal/terminal_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <utility>

#include "screen/platform/file_streams.h"
#include "screen/platform/pc_bios.h"
#include "screen/platform/terminal/presenter.h"
#include "screen/platform/terminal/signals.h"
#include "screen/platform/terminal/terminal_input.h"
#include "screen/platform/terminal/terminal_settings.h"

namespace dv {

namespace {

// Polls from KeyWaiting while printing are shown at most this often.
constexpr std::uint64_t kPollFrameMs = 30;
constexpr int kExitTerminalGone = 1;
// How long a terminal found closed waits for the hang-up signal that tells the exit code.
constexpr int kHangUpGraceMs = 200;
constexpr int kExitHangUp = 128 + SIGHUP;

// The descriptors of the terminal: standard input and output where they are the terminal,
// /dev/tty for what is not (as pagers do).
struct TerminalFds {
  int in = -1;
  int out = -1;
  int owned = -1;  // /dev/tty, when it had to be opened
};

bool OpenTerminal(TerminalFds& fds, std::string& error) {
  const bool inTty = ::isatty(STDIN_FILENO) == 1;
  const bool outTty = ::isatty(STDOUT_FILENO) == 1;
  fds.in = inTty ? STDIN_FILENO : -1;
  fds.out = outTty ? STDOUT_FILENO : -1;
  if (!inTty || !outTty) {
    fds.owned = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fds.owned < 0) {
      error = "no terminal to run on (/dev/tty cannot be opened)";
      return false;
    }
    if (!inTty) fds.in = fds.owned;
    if (!outTty) fds.out = fds.owned;
  }
  return true;
}

class TerminalPlatform final : public Platform {
 public:
  TerminalPlatform(TerminalFds fds, std::unique_ptr<SignalWatch> signals,
                   std::unique_ptr<Presenter> presenter, const TerminalSettings& settings)
      : fds_(fds),
        signals_(std::move(signals)),
        presenter_(std::move(presenter)),
        input_(fds.in, presenter_->Utf8()),
        streams_("", settings.printer),
        bios_(settings.adapter, [this] { return streams_.PrinterStatus(); }) {
    // A printer output that is waited for keeps reading keys and acting on signals.
    streams_.SetWaitHook(signals_->WakeFd(), [this] { Pump(0); });
  }

  ~TerminalPlatform() override {
    {
      // After a signal the terminal may have stopped reading: its restore never blocks.
      std::optional<NonBlockingWrites> noWait;
      if (endedBySignal_) noWait.emplace(fds_.out);
      presenter_->Close(transcript_, terminalGone_);
    }
    presenter_.reset();
    signals_.reset();
    if (fds_.owned >= 0) ::close(fds_.owned);
  }

  std::uint8_t ReadKeyByte() override {
    while (input_.Empty()) Pump(-1);
    return input_.Pop();
  }

  bool KeyWaiting() override {
    Pump(0);
    return !input_.Empty();
  }

  void AwaitKey() override {
    while (input_.Empty()) Pump(-1);
  }

  // Keeps reading and decoding keys while it waits, so that keys typed meanwhile keep their
  // timing and order.
  void WaitMs(std::uint32_t ms) override {
    const std::uint64_t end = NowMs() + ms;
    for (std::uint64_t now = NowMs(); now < end; now = NowMs())
      Pump(static_cast<int>(end - now));
  }

  void Bell() override { presenter_->RingBell(); }

  void Present(const DisplayFrame& frame, bool urgent) override {
    if (terminalGone_) return;
    const std::uint64_t now = NowMs();
    if (!urgent && now - lastFrameMs_ < kPollFrameMs) return;
    lastFrameMs_ = now;
    shown_.screen = frame.screen;
    shown_.cursorColumn = frame.cursorColumn;
    shown_.cursorRow = frame.cursorRow;
    shown_.cursorVisible = bios_.CursorVisible();
    shown_.mono = bios_.IsMono();
    shown_.brightBackground = bios_.BrightBackground();
    presenter_->Show(shown_);
  }

  PcBios& Bios() override { return bios_; }
  std::uint8_t StartUpAttribute() override { return 0x07; }

  int OpenStream(const std::string& name, StreamMode mode,
                 std::unique_ptr<ChannelStream>& stream) override {
    return streams_.Open(name, mode, stream);
  }

  void Finish(const std::string& transcript) override { transcript_ = transcript; }

 private:
  // One wait for input or a signal, and what follows from it.
  void Pump(int timeoutMs) {
    const TerminalInput::Wake wake = input_.Wait(timeoutMs, signals_->WakeFd());
    if (wake.terminalGone)
      EndForGoneTerminal(signals_->HangUpWithin(kHangUpGraceMs) ? kExitHangUp : kExitTerminalGone);
    for (int i = 0; i < wake.suspends; ++i) Suspend();
    HandleSignals(signals_->Take());
  }

  void HandleSignals(unsigned bits) {
    // A hang-up need not mean the terminal is gone: it is given back where it still can be.
    if (bits & kSignalHangUp) EndForSignal(SIGHUP);
    if (bits & kSignalTerminate) EndForSignal(SIGTERM);
    if (bits & kSignalEnd) EndForSignal(signals_->EndingSignal());
    if (bits & kSignalInterrupt) {
      transcript_ = "^C\r\n";  // as the Ctrl-C key ends it, but whatever docview waits for
      EndForSignal(SIGINT);
    }
    if (bits & kSignalStop) {
      Suspend();
    } else if (bits & kSignalContinue) {
      presenter_->Repaint();  // stopped and continued from outside
    } else if (bits & kSignalResize) {
      presenter_->Resize();
    }
  }

  [[noreturn]] void EndForSignal(int signo) {
    endedBySignal_ = true;
    throw ProgramExit{ExitCodeForSignal(signo), false};
  }

  [[noreturn]] void EndForGoneTerminal(int code) {
    terminalGone_ = true;
    throw ProgramExit{code, false};
  }

  // Gives the terminal back to the shell, stops, and takes the terminal again on continuing.
  void Suspend() {
    presenter_->Suspend();
    signals_->StopProcessGroup();
    const unsigned bits = signals_->Take();
    presenter_->Resume();
    HandleSignals(bits & ~(kSignalStop | kSignalContinue | kSignalResize));
  }

  TerminalFds fds_;
  std::unique_ptr<SignalWatch> signals_;
  std::unique_ptr<Presenter> presenter_;
  TerminalInput input_;
  FileStreams streams_;
  PcBios bios_;
  PresentedFrame shown_;
  std::uint64_t lastFrameMs_ = 0;
  std::string transcript_;
  bool terminalGone_ = false;
  bool endedBySignal_ = false;
};

}  // namespace

std::unique_ptr<Platform> CreateTerminalPlatform(std::string& error) {
  TerminalFds fds;
  if (!OpenTerminal(fds, error)) return nullptr;
  // The handlers go in before ncurses starts, so that ncurses keeps its own out of the way.
  auto signals = std::make_unique<SignalWatch>();
  std::unique_ptr<Presenter> presenter;
  if (signals->Installed()) presenter = Presenter::Open(fds.in, fds.out, error);
  if (!signals->Installed()) error = "cannot watch for signals";
  if (!presenter) {
    if (fds.owned >= 0) ::close(fds.owned);
    return nullptr;
  }
  const TerminalSettings settings = ReadTerminalSettings(presenter->HasColours());
  return std::make_unique<TerminalPlatform>(fds, std::move(signals), std::move(presenter),
                                            settings);
}

}  // namespace dv
