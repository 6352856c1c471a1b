// What every end of docview or advert must leave behind in the pseudo-terminal: the terminal as
// it was before the program.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "tests/terminal/fresh_pty_settings.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VINTR] == b.c_cc[VINTR];
}

// Main screen, cursor shown, docview's modes switched off after they were last switched on,
// line settings as a fresh terminal has them.
inline void ExpectTerminalRestored(PtyTerminal& t, bool docview) {
  EXPECT_FALSE(t.AltScreen()) << "alternate screen left on";
  EXPECT_TRUE(t.CursorVisible()) << "cursor left hidden";
  if (docview) {
    // The modes are switched on together and restored together, from what was saved on entry.
    const std::string& out = t.Output();
    const std::size_t on = out.rfind("\x1B[?1007;1036;1039h");
    const std::size_t restored = out.rfind("\x1B[?1007;1036;1039r");
    EXPECT_NE(on, std::string::npos) << "modes never switched on";
    EXPECT_TRUE(restored != std::string::npos && restored > on) << "modes left on";
  }
  termios now{};
  ASSERT_EQ(::tcgetattr(t.MasterFd(), &now), 0);
  EXPECT_TRUE(SameSettings(now, FreshPtySettings())) << "line settings not put back";
}

}  // namespace dv::test
