// The line settings of a pseudo-terminal nobody has touched yet: what a program must leave a
// terminal as when it ends.
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace dv::test {

inline termios FreshPtySettings() {
  int master = -1;
  int slave = -1;
  termios t{};
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &t);
    ::close(master);
    ::close(slave);
  }
  return t;
}

}  // namespace dv::test
