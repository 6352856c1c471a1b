// The terminal harness itself: a shell command's output, colours and exit code come back.
#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace dv::test {
namespace {

TEST(PtyHarness, ReadsTextColoursAndExitCode) {
  PtyTerminal t("/bin/sh", {"-c", "printf '\\033[38;5;19;48;5;231mHi\\033[0m there'; exit 3"});
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForText("Hi there"));
  EXPECT_EQ(t.Cell(1, 1).fg, Xterm256Rgb(19));
  EXPECT_EQ(t.Cell(1, 1).bg, 0xFFFFFFu);
  EXPECT_TRUE(t.Cell(4, 1).fgDefault);
  EXPECT_EQ(t.WaitExit(), 3);
}

TEST(PtyHarness, SendsKeysToTheProgram) {
  PtyTerminal t("/bin/sh", {"-c", "read x; echo \"got:$x\""});
  t.Send("abc\r");
  EXPECT_TRUE(t.WaitForText("got:abc"));
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
