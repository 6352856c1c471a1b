// The terminal harness itself: a shell command's output, colours and exit code come back; reads
// can be limited, the line speed set, and the program's resource use is known at its end.
#include <gtest/gtest.h>

#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

TEST(PtyHarness, ReadsTextColoursAndExitCode) {
  PtyTerminal t("/bin/sh", {"-c", "printf '\\033[38;5;19;48;5;231mHi\\033[0m there'; exit 3"});
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForText("Hi there"));
  // Palette entry 231 is the white corner of the colour cube (16 + 36*5 + 6*5 + 5), hence FFFFFFh.
  // The reset comes after "Hi", so the "t" in column 4 has the default colour again.
  EXPECT_EQ(t.Cell(1, 1).fg, Xterm256Rgb(19));
  EXPECT_EQ(t.Cell(1, 1).bg, 0xFFFFFFu);
  EXPECT_TRUE(t.Cell(4, 1).fgDefault);
  EXPECT_EQ(t.WaitExit(), 3);
}

TEST(PtyHarness, SendsKeysToTheProgram) {
  // The "got:" prefix comes only from the program, so the terminal's echo of the typed keys cannot
  // satisfy the wait.
  PtyTerminal t("/bin/sh", {"-c", "read x; echo \"got:$x\""});
  t.Send("abc\r");
  EXPECT_TRUE(t.WaitForText("got:abc"));
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(PtyHarness, ALimitedReadTakesNoMoreThanItsLimitAndLeavesTheRest) {
  // Prints 100 zeros, then blocks in read so the shell stays alive while the output is taken in
  // pieces.
  PtyTerminal t("/bin/sh", {"-c", "printf '%0100d' 0; read x"});
  ASSERT_TRUE(t.Started());
  std::size_t reads = 0;
  // The cap of 1000 ends the loop even if reads succeed without adding output.
  while (t.Output().size() < 100 && reads < 1000) {
    const std::size_t before = t.Output().size();
    ASSERT_TRUE(t.Pump(kScreenDeadline, 7));
    EXPECT_LE(t.Output().size() - before, 7u);
    ++reads;
  }
  EXPECT_EQ(t.Output(), std::string(100, '0'));
  // Integer division gives 14, a floor just under the 15 reads that 100 bytes need at 7 each.
  EXPECT_GE(reads, 100u / 7);
  t.Send("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(PtyHarness, TheTerminalReportsTheLineSpeedAskedFor) {
  for (const int baud : {2400, 9600}) {
    PtyOptions options;
    options.baud = baud;
    PtyTerminal t("/bin/sh", {"-c", "echo \"speed:$(stty speed)\""}, options);
    EXPECT_TRUE(t.WaitForText("speed:" + std::to_string(baud))) << t.ScreenText();
    EXPECT_EQ(t.WaitExit(), 0);
  }
}

TEST(PtyHarness, TheProgramsCpuTimeAndPeakMemoryAreKnownAtItsEnd) {
  PtyTerminal t("/bin/sh", {"-c", "i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done"});
  ASSERT_EQ(t.WaitExit(), 0);
  const struct rusage& u = t.Usage();
  // Counted in microseconds, since the loop may use less than a whole second.
  EXPECT_GT(u.ru_utime.tv_sec * 1000000 + u.ru_utime.tv_usec, 0);
  EXPECT_GT(u.ru_maxrss, 0);
}

}  // namespace
}  // namespace dv::test
