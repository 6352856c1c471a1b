// A terminal that goes away while docview waits for a key ends it at once, whether the hang-up
// signal reaches it or is ignored (as under nohup), instead of leaving it reading a dead
// terminal forever.
#include <gtest/gtest.h>

#include <string>

#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

TEST(TerminalGone, ClosedTerminalEndsTheProgramAtOnce) {
  const std::string probe = BinPath("screen_probe");
  const std::vector<std::vector<std::string>> runs = {
      {"-c", "exec '" + probe + "'"},
      {"-c", "trap '' HUP; exec '" + probe + "'"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1]);
    PtyTerminal t("/bin/sh", args);
    ASSERT_TRUE(t.WaitForRowText(25, "keys 0:")) << t.ScreenText();
    t.CloseTerminal();
    const int code = t.WaitExit(10s);
    EXPECT_NE(code, -1) << "still running after its terminal closed";
    EXPECT_NE(code, 0);
  }
}

}  // namespace
}  // namespace dv::test
