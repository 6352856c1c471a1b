// docview under a paste far larger than its type-ahead, in a pseudo-terminal: Ctrl-C still ends
// it at once, an Esc still gets out quickly, and the keys beyond the bound ring the bell.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/scratch_folder.h"
#include "tests/terminal/terminal_restored.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

using Clock = std::chrono::steady_clock;

// Ten megabytes as a user might paste them: prose with line ends, digits that follow links,
// the letters that start Find, Repeat and Print, cursor keys and an Alt chord, so that the paste
// opens fields and questions, searches in vain and flashes messages on its way.
std::string TenMegabytePaste() {
  const std::string piece =
      "Pasted text: the printer, the find field and page 12 of 34.\r"
      "\x1b[B\x1b[6~ref 1 see 2 \x1b" "1 px\rn fy\r\x1b[5~\x1b[A\n";
  std::string paste;
  paste.reserve(10 * 1024 * 1024 + piece.size());
  while (paste.size() < 10 * 1024 * 1024) paste += piece;
  return paste;
}

struct PasteRun {
  ScratchFolder scratch;  // the working folder: the paste may answer the dialog with a file name
  PtyTerminal t;

  PasteRun() : t(BinPath("docview"), {}, Options(scratch)) {}

  static PtyOptions Options(const ScratchFolder& scratch) {
    PtyOptions options;
    options.workdir = scratch.Path();
    options.env = {"DOCVIEW_PRINTER="};
    return options;
  }
};

TEST(TypeAhead, CtrlCAfterATenMegabytePasteEndsDocviewWithinASecond) {
  PasteRun run;
  PtyTerminal& t = run.t;
  ASSERT_TRUE(t.WaitForText("Esc: quit")) << t.ScreenText();
  t.Send(TenMegabytePaste());
  const auto sent = Clock::now();
  t.Send("\x03");
  EXPECT_EQ(t.WaitExit(10s), 255);
  EXPECT_LT(Clock::now() - sent, 1s) << "Ctrl-C waited behind the paste";
  ExpectTerminalRestored(t, true);
  EXPECT_NE(t.ScreenText().find("^C"), std::string::npos) << t.ScreenText();
}

// The first Esc gets past the paste; it may close a field or a question the paste opened, so
// Esc is pressed again until docview ends.
TEST(TypeAhead, EscAfterATenMegabytePasteEndsDocviewWithinTwoSeconds) {
  PasteRun run;
  PtyTerminal& t = run.t;
  ASSERT_TRUE(t.WaitForText("Esc: quit")) << t.ScreenText();
  t.Send(TenMegabytePaste());
  const auto sent = Clock::now();
  int code = -1;
  while (code == -1 && Clock::now() - sent < 10s) {
    t.Send("n\x1b");
    code = t.WaitExit(150ms);
  }
  EXPECT_EQ(code, 0);
  EXPECT_LT(Clock::now() - sent, 2s) << "Esc waited behind the paste";
  ExpectTerminalRestored(t, true);
  EXPECT_GE(t.Bells(), 1) << "keys beyond the type-ahead were dropped without the bell";
}

}  // namespace
}  // namespace dv::test
