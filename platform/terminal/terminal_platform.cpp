// The terminal platform: the presenter, the keyboard and the signals put together behind the
// Platform interface, and the terminal's lifecycle from start to the last byte after exit.
// Frames are shown only when the program is about to wait with no key already there, so a
// burst of keys ends in one frame; on a slow line (a serial line, or the speed DOCVIEW_BAUD
// declares) a frame goes out in parts as fast as the line carries them, reading keys between
// the parts, so that held keys are drawn together and rows a later key moves away are not sent.
#include "platform/terminal/terminal_platform.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

#include "screen/pc_keys.h"
#include "platform/file_streams.h"
#include "platform/pc_bios.h"
#include "platform/signal_exit.h"
#include "platform/terminal/line_pacer.h"
#include "platform/terminal/line_speed.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_settings.h"
#include "platform/terminal/terminal_text.h"

namespace dv {

namespace {

// Polls from KeyWaiting while printing are shown at most this often.
constexpr std::uint64_t kPollFrameMs = 30;
constexpr int kFrameWriteMs = 10000;
constexpr int kCloseWriteMs = 1000;
constexpr int kExitTerminalGone = 1;
// While keys are queued the terminal's input is still read this often, so that a Ctrl-C or an
// Esc behind them is found at once.
constexpr std::uint64_t kInputCheckMs = 10;
// Keys dropped from a full type-ahead ring the bell at most this often.
constexpr std::uint64_t kDropBellMs = 500;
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

// Keys byte by byte, no echo, no signals from keys, output untouched. A break on the line (the
// Linux console's Ctrl-Break, a serial terminal's Break key) is Ctrl-Break: SIGINT, with the
// queues kept so that the terminal is given back whole.
termios RawModes(termios t) {
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  t.c_lflag |= NOFLSH;
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK));
  t.c_iflag |= BRKINT;
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

class TerminalPlatform final : public Platform {
 public:
  TerminalPlatform(TerminalFds fds, std::unique_ptr<TerminalSession> session, TerminalCaps caps,
                   bool utf8, const TerminalSettings& settings, long lineBaud)
      : fds_(fds),
        session_(std::move(session)),
        presenter_(std::move(caps), PresenterOptions{true, false, utf8, false}),
        input_(fds.in, utf8),
        streams_("", settings.printer),
        bios_(settings.adapter, [this] { return streams_.PrinterStatus(); }),
        line_(lineBaud) {
    input_.AddKeyStrings(KeyStringsOf(presenter_.Caps().keyStrings));
    if (const termios* found = session_->FoundModes()) running_ = RawModes(*found);
    // A printer output that is waited for keeps reading keys and acting on signals, and shows
    // the screen as the program left it (its banner), however soon after the last frame the
    // output filled up.
    streams_.SetWaitHook(session_->Signals().WakeFd(), [this] {
      Pump(0);
      if (input_.Empty()) Flush(kFrameWriteMs);
    });
    TakeTerminal();
  }

  ~TerminalPlatform() override {
    // After a signal the terminal may have stopped reading: its restore never waits for it.
    std::optional<NonBlockingWrites> noWait;
    if (endedBySignal_) noWait.emplace(fds_.out);
    const int closeMs = endedBySignal_ ? 0 : kCloseWriteMs;
    if (!terminalGone_) {
      Flush(closeMs, true);
      std::string tail = presenter_.Stop();
      Write(tail, closeMs);
    }
    session_->GiveBack(endedBySignal_ ? TCSANOW : TCSADRAIN);
    if (!terminalGone_ && !transcript_.empty())
      Write(TranscriptForTerminal(transcript_, presenter_.Options().utf8), closeMs);
    session_.reset();
    if (fds_.owned >= 0) ::close(fds_.owned);
  }

  PcKey ReadKey() override {
    for (;;) {
      WaitForKey();
      escOverPaste_ = false;
      const PcKey key = input_.Pop();
      if (!TooSmall()) return key;
      // Behind the notice only the keys that end the program act.
      if (!key.extended && (key.code == pc_key::kEsc || key.code == pc_key::kCtrlC)) return key;
    }
  }

  bool KeyWaiting() override {
    Pump(0);
    if (input_.Empty() && NowMs() - lastFlushMs_ >= kPollFrameMs) Flush(kFrameWriteMs);
    return !input_.Empty();
  }

  void AwaitKey() override { WaitForKey(); }

  // Keeps reading and decoding keys while it waits, so that keys typed meanwhile keep their
  // timing and order. The picture stays on the screen for the whole wait, unless an Esc has
  // overtaken a paste: the way out is not held up by a pause.
  void WaitMs(std::uint32_t ms) override {
    Flush(kFrameWriteMs);
    const std::uint64_t end = NowMs() + ms;
    for (std::uint64_t now = NowMs(); now < end && !escOverPaste_; now = NowMs())
      Pump(static_cast<int>(end - now));
  }

  void Bell() override {
    presenter_.RingBell();
    dirty_ = true;
  }

  void Present(const Frame& frame) override {
    newestFrame_ = frame;
    dirty_ = true;
  }

  void RequestFullRepaint() override {
    presenter_.Invalidate();
    dirty_ = true;
  }

  PcBios& Bios() override { return bios_; }
  std::uint8_t StartUpAttribute() override { return 0x07; }

  int OpenStream(const std::string& name, StreamMode mode,
                 std::unique_ptr<ChannelStream>& stream) override {
    return streams_.Open(name, mode, stream);
  }

  void Finish(const std::string& transcript) override { transcript_ = transcript; }

 private:
  // A fatal signal from here on gives back the terminal as the presenter has it now.
  void TakeTerminal() {
    session_->Take(running_, TCSADRAIN, presenter_.LastResortStop());
    ReadSize();
    Write(presenter_.Start(), kFrameWriteMs);
  }

  void GiveTerminalBack() {
    Write(presenter_.Stop(), kCloseWriteMs);
    session_->GiveBack(TCSADRAIN);
  }

  void ReadSize() { session_->ReadSize(columns_, rows_); }

  bool TooSmall() const { return TooSmallForScreen(columns_, rows_); }

  // Waits until a key is queued; the screen is brought up to date only when none is there yet
  // (neither decoded nor still in the terminal's input, unless the last read found it empty a
  // moment ago).
  void WaitForKey() {
    if (input_.Empty() ? !input_.DrainedRecently() : NowMs() >= nextInputCheckMs_) Pump(0);
    while (input_.Empty()) {
      const std::uint64_t now = NowMs();
      if (dirty_ && !line_.Free(now)) {
        // A key meanwhile changes what the rest of the frame is.
        Pump(static_cast<int>(line_.FreeAtMs(now) - now));
        continue;
      }
      Flush(kFrameWriteMs);
      if (!dirty_) Pump(-1);  // a frame sent in part goes on once the line has carried it
    }
  }

  void Flush(int timeoutMs, bool last = false) {
    if (!dirty_ || terminalGone_) return;
    lastFlushMs_ = NowMs();
    const std::string bytes = presenter_.Show(newestFrame_, columns_, rows_, last, line_.Budget());
    dirty_ = !presenter_.Complete();
    session_->ArmRestore(presenter_.LastResortStop());
    Write(bytes, timeoutMs);
  }

  void Write(const std::string& bytes, int timeoutMs) {
    if (bytes.empty() || terminalGone_) return;
    if (!session_->Write(bytes, timeoutMs).Ok()) terminalGone_ = true;
    line_.Wrote(bytes.size(), NowMs());
  }

  // One wait for input or a signal, and what follows from it.
  void Pump(int timeoutMs) {
    SignalWatch& signals = session_->Signals();
    const TerminalInput::Wake wake = input_.Wait(timeoutMs, signals.WakeFd());
    nextInputCheckMs_ = NowMs() + kInputCheckMs;
    if (wake.terminalGone)
      EndForGoneTerminal(signals.HangUpWithin(kHangUpGraceMs) ? kExitHangUp : kExitTerminalGone);
    if (wake.interrupt) EndForInterrupt();
    if (wake.dropped > 0) RingForDroppedKeys();
    if (wake.escOverPaste) escOverPaste_ = true;
    for (int i = 0; i < wake.suspends; ++i) Suspend();
    HandleSignals(signals.Take());
  }

  void HandleSignals(unsigned bits) {
    // A hang-up need not mean the terminal is gone: it is given back where it still can be.
    const int ending = session_->Signals().EndingSignalOf(bits);
    if (ending == SIGINT) EndForInterrupt();
    if (ending != 0) EndForSignal(ending);
    if (bits & kSignalChild) streams_.ReapGivenUp();
    if (bits & kSignalStop) {
      Suspend();
    } else if (bits & (kSignalContinue | kSignalResize)) {
      // Stopped and continued from outside, or resized: the terminal is drawn again whole.
      ReadSize();
      if (bits & kSignalContinue) session_->Take(running_, TCSADRAIN, presenter_.LastResortStop());
      RequestFullRepaint();
      if (input_.Empty()) Flush(kFrameWriteMs);
    }
  }

  [[noreturn]] void EndForSignal(int signo) {
    endedBySignal_ = true;
    throw ProgramExit{ExitCodeForSignal(signo), false, signo};
  }

  // Ctrl-C, SIGINT or a break: ends as the Ctrl-C key read by the program would, at once,
  // whatever the program waits for and whatever keys are queued. The keys typed ahead go with
  // it, as the terminal's own interrupt key would take them, rather than to the shell.
  [[noreturn]] void EndForInterrupt() {
    transcript_ = "^C\r\n";
    ::tcflush(fds_.in, TCIFLUSH);
    EndForSignal(SIGINT);
  }

  // The bell goes out at once, not with the next frame, which waits until the keys are read.
  void RingForDroppedKeys() {
    const std::uint64_t now = NowMs();
    if (now < nextDropBellMs_) return;
    nextDropBellMs_ = now + kDropBellMs;
    const std::string& bel = presenter_.Caps()[Cap::Bel];
    Write(bel.empty() ? std::string("\a") : bel, kFrameWriteMs);
  }

  [[noreturn]] void EndForGoneTerminal(int code) {
    terminalGone_ = true;
    throw ProgramExit{code, false};
  }

  // Gives the terminal back to the shell, stops, and takes the terminal again on continuing.
  void Suspend() {
    GiveTerminalBack();
    session_->StopUntilContinued(StopScope::ProcessGroup);
    const unsigned bits = session_->Signals().Take();
    TakeTerminal();
    dirty_ = true;
    if (input_.Empty()) Flush(kFrameWriteMs);
    HandleSignals(bits & ~(kSignalStop | kSignalContinue | kSignalResize));
  }

  TerminalFds fds_;
  std::unique_ptr<TerminalSession> session_;
  termios running_{};  // the line settings while the program has the terminal
  Presenter presenter_;
  TerminalInput input_;
  FileStreams streams_;
  PcBios bios_;
  Frame newestFrame_;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool dirty_ = false;
  std::uint64_t lastFlushMs_ = 0;
  std::uint64_t nextInputCheckMs_ = 0;
  std::uint64_t nextDropBellMs_ = 0;
  bool escOverPaste_ = false;  // an Esc overtook a paste and has not been read yet
  LinePacer line_;  // a slow line's pace; unpaced elsewhere
  std::string transcript_;
  bool terminalGone_ = false;
  bool endedBySignal_ = false;
};

}  // namespace

std::unique_ptr<Platform> CreateTerminalPlatform(std::string& error) {
  TerminalFds fds;
  if (!OpenTerminal(fds, error)) return nullptr;
  TerminalCaps caps;
  auto session = std::make_unique<TerminalSession>(fds.in, fds.out);
  bool ok = session->Installed();
  if (!ok) error = "cannot watch for signals";
  if (ok) ok = LoadTerminalCaps(std::getenv("TERM"), fds.out, caps, error);
  if (!ok) {
    session.reset();
    if (fds.owned >= 0) ::close(fds.owned);
    return nullptr;
  }
  const bool utf8 = LocaleIsUtf8();
  const TerminalSettings settings = ReadTerminalSettings(caps.colours > 0);
  const long lineBaud = PacedLineSpeed(fds.out, std::getenv("DOCVIEW_BAUD"));
  return std::make_unique<TerminalPlatform>(fds, std::move(session), std::move(caps), utf8,
                                            settings, lineBaud);
}

}  // namespace dv
