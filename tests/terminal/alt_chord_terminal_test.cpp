// docview in a pseudo-terminal given the Alt chords and rxvt keys that terminals send with an Esc
// in front: the reader acts on them as keys (or ignores them) and never takes them for Esc.
#include <gtest/gtest.h>

#include <string>

#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

class AltChordTerminal : public StampedDocviewTest {
 protected:
  void SetUp() override {
    StampedDocviewTest::SetUp();
    std::string doc = "fA hundred lines\r";
    for (int n = 1; n <= 100; ++n) doc += "Line " + std::to_string(n) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }
};

// Each step's bytes go in one write; the bottom row then shows the line named.
struct Step {
  const char* what;
  const char* bytes;
  const char* bottomRow;
};

TEST_F(AltChordTerminal, ChordsWithoutAnEscMeaningLeaveTheReaderRunning) {
  PtyOptions options;
  options.env = {"DOCVIEW_ADAPTER=vga"};
  PtyTerminal t(program_, {}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 23"; })) << t.ScreenText();
  const Step steps[] = {
      {"Alt-Space is Space: one line down", "\x1B ", "Line 24"},
      {"Alt-! does nothing, then Down", "\x1B!\x1B[B", "Line 25"},
      {"Shift-Tab as the Linux console sends it, then Down", "\x1B\t\x1B[B", "Line 26"},
      {"rxvt's Shift-Del keeps the next key whole", "\x1B[3$\x1B[B", "Line 27"},
      {"rxvt's Ctrl-Up does nothing, then Alt-D", "\x1BOa\x1B" "d", "Line 28"},
      {"an unknown sequence does nothing, then Alt-Space", "\x1B[97;5u\x1B ", "Line 29"},
  };
  for (const Step& s : steps) {
    t.Send(s.bytes);
    ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == s.bottomRow; }))
        << s.what << "\n" << t.ScreenText();
    ASSERT_FALSE(t.Exited()) << s.what;
  }
  t.Send("\x1B");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
