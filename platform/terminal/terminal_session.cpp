// The terminal's line settings and size, for both terminal platforms.
#include "platform/terminal/terminal_session.h"

#include <sys/ioctl.h>

namespace dv {

bool ReadTerminalSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TerminalModes::Read(int fd) {
  fd_ = fd;
  read_ = ::tcgetattr(fd, &found_) == 0;
  return read_;
}

void TerminalModes::Set(const termios& modes, int when) const {
  if (read_) ::tcsetattr(fd_, when, &modes);
}

void TerminalModes::GiveBack(int when) const {
  if (read_) ::tcsetattr(fd_, when, &found_);
}

}  // namespace dv
