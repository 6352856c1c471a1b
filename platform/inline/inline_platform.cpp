// The inline terminal platform: frames written to standard output with one write() each,
// echo off while it runs, signals turned into clean ends at the next wait.
#include "platform/inline/inline_platform.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "screen/cp437.h"
#include "screen/exit_codes.h"
#include "platform/fatal_signals.h"
#include "platform/file_streams.h"
#include "platform/inline/inline_signals.h"
#include "platform/pc_bios.h"
#include "platform/signal_exit.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_text.h"
#include "screen/screen_text.h"

namespace dv {

namespace {

// The presenter for the terminal type in TERM, or none where the type is unknown or cannot place
// the cursor: then only the final picture is written, as plain text.
std::unique_ptr<Presenter> PresenterFromEnvironment(int fd) {
  TerminalCaps caps;
  std::string error;
  if (!LoadTerminalCaps(std::getenv("TERM"), fd, caps, error)) return nullptr;
  PresenterOptions options;
  options.alternateScreen = false;
  options.newlineReturns = true;  // the output settings stay as the shell had them
  options.utf8 = LocaleIsUtf8();
  const char* noColor = std::getenv("NO_COLOR");
  options.monoOnly = noColor != nullptr && noColor[0] != '\0';
  return std::make_unique<Presenter>(std::move(caps), options);
}

class InlinePlatform : public Platform {
 public:
  explicit InlinePlatform(const InlineOptions& options);
  ~InlinePlatform() override;
  InlinePlatform(const InlinePlatform&) = delete;
  InlinePlatform& operator=(const InlinePlatform&) = delete;

  PcKey ReadKey() override;
  bool KeyWaiting() override { return false; }
  void AwaitKey() override;
  void WaitMs(std::uint32_t ms) override;
  void Bell() override { bellPending_ = true; }
  void Present(const Frame& frame) override;
  PcBios& Bios() override { return bios_; }
  std::uint8_t StartUpAttribute() override { return 0x07; }
  int OpenStream(const std::string& name, StreamMode mode,
                 std::unique_ptr<ChannelStream>& stream) override {
    return streams_.Open(name, mode, stream);
  }
  void Finish(const std::string&) override {}

 private:
  void CheckSignals();
  [[noreturn]] void EndForSignal(int signo);
  void Suspend();
  void ShowFrame();
  bool TryWrite(std::string_view bytes);
  void WriteFrame(std::string_view bytes);
  [[noreturn]] void Fail(int status);
  void ArmFatalRestore();
  void TerminalSize(int& columns, int& rows) const;

  InlineOptions options_;
  int fd_ = STDOUT_FILENO;
  bool tty_ = false;
  TerminalModes modes_;
  termios running_{};
  InlineSignals signals_;
  FatalSignalGuard fatal_;
  std::unique_ptr<Presenter> presenter_;  // none: plain text at the end
  FileStreams streams_;
  PcBios bios_;
  std::optional<Frame> newestFrame_;  // repainted after the program is continued
  int writeError_ = 0;
  bool bellPending_ = false;
  bool frameCut_ = false;  // a frame was cut short: the terminal may be inside a sequence
  bool endedBySignal_ = false;
};

InlinePlatform::InlinePlatform(const InlineOptions& options)
    : options_(options),
      streams_("", ""),
      bios_(AdapterKind::Vga, [this] { return streams_.PrinterStatus(); }) {
  tty_ = ::isatty(fd_) != 0;
  presenter_ = PresenterFromEnvironment(fd_);
  if (tty_ && modes_.Read(fd_)) {
    ArmFatalRestore();
    running_ = *modes_.Found();
    // No echo, so typed keys do not disturb the picture; they stay queued, unread. NOFLSH keeps
    // them (and the frame on its way out) when Ctrl-C interrupts.
    running_.c_lflag &= static_cast<tcflag_t>(~ECHO);
    running_.c_lflag |= NOFLSH;
    modes_.Set(running_, TCSANOW);
  }
}

InlinePlatform::~InlinePlatform() {
  // The colours and the cursor go back to the terminal's own; where the terminal type cannot
  // show frames the final picture is written as text. After a failed write the terminal is left
  // alone; after a signal (a hang-up too: the terminal may still be there) it is given back
  // without waiting for it.
  std::optional<NonBlockingWrites> noWait;
  if (endedBySignal_) noWait.emplace(fd_);
  if (writeError_ == 0) {
    if (presenter_) {
      TryWrite(presenter_->Stop());
    } else if (newestFrame_ && !frameCut_ && !endedBySignal_) {
      // The rows above the cursor stay, so the shell's prompt comes where the cursor stood.
      const bool utf8 = LocaleIsUtf8();
      TryWrite(ScreenText(
          newestFrame_->screen, [utf8](std::uint8_t ch) { return CellGlyph(ch, utf8); },
          newestFrame_->cursorRow - 1));
    }
  }
  modes_.GiveBack(TCSANOW);
  fatal_.Disarm();
}

// A fatal signal from here on gives back the colours, the cursor and the line settings.
void InlinePlatform::ArmFatalRestore() {
  fatal_.Arm(fd_, presenter_ ? presenter_->LastResortStop() : std::string(), fd_,
             modes_.Found());
}

void InlinePlatform::CheckSignals() {
  if (signals_.TakeStop()) Suspend();
  if (const int signo = signals_.PendingEnd()) EndForSignal(signo);
}

void InlinePlatform::EndForSignal(int signo) {
  // A hang-up need not mean the terminal is gone: it is given back, without waiting for it.
  endedBySignal_ = true;
  if (signo == SIGINT && !frameCut_) {
    const NonBlockingWrites noWait(fd_);
    TryWrite("^C\r\n");
  }
  throw ProgramExit{ExitCodeForSignal(signo), false, signo};
}

// Gives the terminal back while stopped, then takes it again and repaints it whole.
void InlinePlatform::Suspend() {
  modes_.GiveBack(TCSANOW);
  fatal_.Disarm();
  signals_.StopSelf();
  ArmFatalRestore();
  modes_.Set(running_, TCSANOW);
  if (presenter_) presenter_->Invalidate();
  ShowFrame();
}

void InlinePlatform::TerminalSize(int& columns, int& rows) const {
  columns = kScreenColumns;
  rows = kScreenRows;
  if (tty_) ReadTerminalSize(fd_, columns, rows);
}

bool InlinePlatform::TryWrite(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        // Ctrl-C lets the frame finish; an ending signal abandons it.
        const int signo = signals_.PendingEnd();
        if (signo != 0 && signo != SIGINT) return false;
        continue;
      }
      writeError_ = errno ? errno : EIO;
      return false;
    }
    if (n == 0) {
      writeError_ = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void InlinePlatform::WriteFrame(std::string_view bytes) {
  frameCut_ = true;
  if (!TryWrite(bytes)) {
    if (writeError_ != 0) Fail(writeError_);
    EndForSignal(signals_.PendingEnd());
  }
  frameCut_ = false;
}

void InlinePlatform::Fail(int status) {
  const std::string name = options_.programName.empty() ? "error" : options_.programName;
  std::fprintf(stderr, "%s: cannot write the screen: %s\n", name.c_str(), std::strerror(status));
  throw ProgramExit{ExitCodeForStatus(status), false};
}

void InlinePlatform::ShowFrame() {
  if (!presenter_ || !newestFrame_) return;
  int columns = 0;
  int rows = 0;
  TerminalSize(columns, rows);
  Frame frame = *newestFrame_;
  frame.mono = frame.mono || presenter_->Options().monoOnly;
  if (bellPending_) presenter_->RingBell();
  bellPending_ = false;
  const std::string bytes = presenter_->Show(frame, columns, rows);
  ArmFatalRestore();
  if (!bytes.empty()) WriteFrame(bytes);
}

void InlinePlatform::Present(const Frame& frame) {
  CheckSignals();
  newestFrame_ = frame;
  ShowFrame();
}

void InlinePlatform::WaitMs(std::uint32_t ms) {
  const std::int64_t deadline = InlineSignals::NowNs() + static_cast<std::int64_t>(ms) * 1000000;
  for (;;) {
    CheckSignals();
    if (signals_.SleepUntil(deadline)) return;
  }
}

// There are no keys to read: a key read waits until a signal ends the program.
void InlinePlatform::AwaitKey() {
  for (;;) {
    CheckSignals();
    signals_.SleepUntil(std::numeric_limits<std::int64_t>::max());
  }
}

PcKey InlinePlatform::ReadKey() {
  AwaitKey();
  return {};
}

}  // namespace

std::unique_ptr<Platform> CreateInlinePlatform(const InlineOptions& options) {
  return std::make_unique<InlinePlatform>(options);
}

bool InlineTerminalShowsFrames(int fd) { return PresenterFromEnvironment(fd) != nullptr; }

}  // namespace dv
