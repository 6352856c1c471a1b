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
#include "platform/file_streams.h"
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
  bool TryWrite(std::string_view bytes, int timeoutMs = -1);
  void WriteFrame(std::string_view bytes);
  [[noreturn]] void Fail(int status);
  std::string Restore() const;

  InlineOptions options_;
  TerminalSession session_{STDOUT_FILENO, STDOUT_FILENO};
  termios running_{};
  int endSignal_ = 0;  // the signal that ends the program, once one has come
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
  presenter_ = PresenterFromEnvironment(session_.OutFd());
  if (const termios* found = session_.FoundModes()) {
    running_ = *found;
    // No echo, so typed keys do not disturb the picture; they stay queued, unread. NOFLSH keeps
    // them (and the frame on its way out) when Ctrl-C interrupts.
    running_.c_lflag &= static_cast<tcflag_t>(~ECHO);
    running_.c_lflag |= NOFLSH;
    session_.Take(running_, TCSANOW, Restore());
  }
}

InlinePlatform::~InlinePlatform() {
  // The colours and the cursor go back to the terminal's own; where the terminal type cannot
  // show frames the final picture is written as text. After a failed write the terminal is left
  // alone; after a signal (a hang-up too: the terminal may still be there) it is given back
  // without waiting for it.
  std::optional<NonBlockingWrites> noWait;
  if (endedBySignal_) noWait.emplace(session_.OutFd());
  const int closeMs = endedBySignal_ ? 0 : -1;
  if (writeError_ == 0) {
    if (presenter_) {
      TryWrite(presenter_->Stop(), closeMs);
    } else if (newestFrame_ && !frameCut_ && !endedBySignal_) {
      // The rows above the cursor stay, so the shell's prompt comes where the cursor stood.
      const bool utf8 = LocaleIsUtf8();
      TryWrite(ScreenText(
          newestFrame_->screen, [utf8](std::uint8_t ch) { return CellGlyph(ch, utf8); },
          newestFrame_->cursorRow - 1));
    }
  }
  session_.GiveBack(TCSANOW);
}

// What a fatal signal gives back besides the line settings: the colours and the cursor.
std::string InlinePlatform::Restore() const {
  return presenter_ ? presenter_->LastResortStop() : std::string();
}

// The inline platform acts on ending signals and the stop; a resize or a continue from outside
// needs nothing, since each frame is drawn at the size of the moment.
void InlinePlatform::CheckSignals() {
  SignalWatch& signals = session_.Signals();
  const unsigned bits = signals.Take();
  if (endSignal_ == 0) endSignal_ = signals.EndingSignalOf(bits);
  if ((bits & kSignalStop) != 0 && endSignal_ == 0) Suspend();
  if (endSignal_ != 0) EndForSignal(endSignal_);
}

void InlinePlatform::EndForSignal(int signo) {
  // A hang-up need not mean the terminal is gone: it is given back, without waiting for it.
  endedBySignal_ = true;
  if (signo == SIGINT && !frameCut_) {
    const NonBlockingWrites noWait(session_.OutFd());
    TryWrite("^C\r\n", 0);
  }
  throw ProgramExit{ExitCodeForSignal(signo), false, signo};
}

// Gives the terminal back while stopped, then takes it again and repaints it whole.
void InlinePlatform::Suspend() {
  session_.GiveBack(TCSANOW);
  session_.StopUntilContinued(StopScope::Process);
  session_.Take(running_, TCSANOW, Restore());
  if (presenter_) presenter_->Invalidate();
  ShowFrame();
}

// Waits for room without limit, as a terminal stopped by flow control may start again. Ctrl-C
// lets the frame finish; any other ending signal abandons it.
bool InlinePlatform::TryWrite(std::string_view bytes, int timeoutMs) {
  SignalWatch& signals = session_.Signals();
  const auto abandon = [this, &signals] {
    const int signo = endSignal_ != 0 ? endSignal_ : signals.EndingSignalOf(signals.Peek());
    return signo != 0 && signo != SIGINT;
  };
  const WriteResult result = session_.Write(bytes, timeoutMs, abandon);
  if (result.outcome == WriteOutcome::Failed) writeError_ = result.error != 0 ? result.error : EIO;
  return result.Ok();
}

void InlinePlatform::WriteFrame(std::string_view bytes) {
  frameCut_ = true;
  if (!TryWrite(bytes)) {
    if (writeError_ != 0) Fail(writeError_);
    CheckSignals();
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
  int columns = kScreenColumns;
  int rows = kScreenRows;
  session_.ReadSize(columns, rows);
  Frame frame = *newestFrame_;
  frame.mono = frame.mono || presenter_->Options().monoOnly;
  if (bellPending_) presenter_->RingBell();
  bellPending_ = false;
  const std::string bytes = presenter_->Show(frame, columns, rows);
  session_.ArmRestore(Restore());
  if (!bytes.empty()) WriteFrame(bytes);
}

void InlinePlatform::Present(const Frame& frame) {
  CheckSignals();
  newestFrame_ = frame;
  ShowFrame();
}

void InlinePlatform::WaitMs(std::uint32_t ms) {
  const std::uint64_t deadline = NowUs() + static_cast<std::uint64_t>(ms) * 1000;
  for (;;) {
    CheckSignals();
    if (session_.SleepUntilUs(deadline)) return;
  }
}

// There are no keys to read: a key read waits until a signal ends the program.
void InlinePlatform::AwaitKey() {
  for (;;) {
    CheckSignals();
    session_.SleepUntilUs(std::numeric_limits<std::uint64_t>::max());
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
