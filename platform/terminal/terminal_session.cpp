// The terminal session: line settings, the fatal signals' restore, size, writes and waits.
#include "platform/terminal/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/signal_exit.h"

namespace dv {

bool ReadTerminalSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

TerminalSession::TerminalSession(int in, int out)
    : in_(in), out_(out), writer_(OpenNonBlockingWriter(out)) {
  found_ = ::tcgetattr(in_, &foundModes_) == 0;
}

TerminalSession::~TerminalSession() {
  fatal_.Disarm();
  if (writer_ >= 0) ::close(writer_);
}

void TerminalSession::Take(const termios& running, int when, std::string_view restore) {
  ArmRestore(restore);
  if (found_) ::tcsetattr(in_, when, &running);
}

void TerminalSession::ArmRestore(std::string_view restore) {
  fatal_.Arm(out_, restore, in_, FoundModes());
}

void TerminalSession::GiveBack(int when) {
  if (found_) ::tcsetattr(in_, when, &foundModes_);
  fatal_.Disarm();
}

// The inline platform leaves the terminal's own suspend key on, which has stopped the rest of the
// group already; the full-screen one reads that key itself.
void TerminalSession::StopUntilContinued(StopScope scope) {
  StopWithSuspendKeyAction(scope == StopScope::ProcessGroup ? 0 : ::getpid());
}

WriteResult TerminalSession::Write(std::string_view bytes, int timeoutMs,
                                   std::function<bool()> abandon) {
  const bool own = writer_ >= 0;
  WriteWake wake;
  if (abandon) wake = WriteWake{signals_.WakeFd(), std::move(abandon)};
  return WriteBounded(own ? writer_ : out_, bytes, timeoutMs, own, wake);
}

}  // namespace dv
