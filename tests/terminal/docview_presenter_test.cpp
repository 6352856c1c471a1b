// docview's output through the shared presenter in a pseudo-terminal: a burst of keys gives one
// frame, the quit is cheap, 24 rows show the body and status bar with the title in the window's
// title, the field's cursor is an underline, and a terminal that cannot place the cursor is
// refused. Each run is read back through libvterm.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DocviewPresenter : public StampedDocviewTest {
 protected:
  void SetUp() override {
    StampedDocviewTest::SetUp();
    std::string doc = "fTwo hundred and forty lines\r";
    for (int n = 1; n <= 240; ++n) doc += "Line " + std::to_string(n) + " of the text\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }

  PtyOptions Options(int rows = 25) const {
    PtyOptions o;
    o.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
    o.rows = rows;
    return o;
  }

  static bool ShowsLine(const PtyTerminal& t, int row, int line) {
    return t.RowTrimmed(row) == "Line " + std::to_string(line) + " of the text";
  }
};

// Two hundred Down keys sent at once end in one frame of the last page, not two hundred.
TEST_F(DocviewPresenter, ABurstOfKeysGivesOneFinalFrame) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
  t.WaitQuiet();
  const std::size_t before = t.Output().size();
  std::string downs;
  for (int i = 0; i < 200; ++i) downs += "\x1b[B";
  t.Send(downs);
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 223); })) << t.ScreenText();
  t.WaitQuiet();
  EXPECT_LT(t.Output().size() - before, 2048u);
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

// On a slow line a frame goes out only as fast as the line carries it, in parts, reading keys
// between them: Down keys typed one by one while the first page is still on its way are drawn
// several rows at a time, by scrolls of more than one row. A fast line draws each key's frame
// at once, one row each, and so does a pseudo-terminal that reports a slow speed without
// DOCVIEW_BAUD declaring it: that speed says nothing of how fast the line is.
TEST_F(DocviewPresenter, OnASlowLineKeysTypedWhileTheLineIsBusyAreDrawnTogether) {
  struct Case {
    int baud;
    bool declared;
  };
  for (const Case c : {Case{9600, true}, Case{0, false}, Case{9600, false}}) {
    const int baud = c.declared ? c.baud : 0;
    PtyOptions o = Options();
    o.baud = c.baud;
    if (c.declared) o.env.push_back("DOCVIEW_BAUD=" + std::to_string(c.baud));
    PtyTerminal t(program_, {}, o);
    std::size_t before = 0;
    if (baud != 0) {
      // Typed at a steady pace while the first page is still on its way (it takes most of a
      // second at 9600 baud), so that the keys find the line busy however late this side runs.
      ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 2, 1); })) << t.ScreenText();
      before = t.Output().size();
      for (int i = 0; i < 6; ++i) {
        t.Send("\x1b[B");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    } else {
      ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
      before = t.Output().size();
      for (int i = 0; i < 6; ++i) {
        t.Send("\x1b[B");
        t.WaitQuiet(std::chrono::milliseconds(40));
      }
    }
    ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 29); })) << t.ScreenText();
    const std::string moves = t.Output().substr(before);
    bool together = false;
    for (const char* scroll : {"\x1b[2S", "\x1b[3S", "\x1b[4S", "\x1b[5S", "\x1b[6S"})
      together = together || moves.find(scroll) != std::string::npos;
    EXPECT_EQ(together, baud != 0) << "baud " << c.baud << (c.declared ? ", declared" : "");
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0);
  }
}

// Esc: the terminal given back in a few bytes. The alternate screen gets no last frame, since
// leaving it shows the user's screen again: only a clear in the terminal's own colours, for a
// terminal that ignores the switch, and no colours for it.
TEST_F(DocviewPresenter, QuitCostsAFewBytes) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
  t.WaitQuiet();
  const std::size_t before = t.Output().size();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  const std::string quit = t.Output().substr(before);
  EXPECT_LT(quit.size(), 64u) << quit.size();
  const std::size_t clear = quit.find("\x1b[2J");
  EXPECT_NE(clear, std::string::npos);
  EXPECT_LT(clear, quit.find("\x1b[?1049l")) << "cleared after leaving the alternate screen";
  EXPECT_EQ(quit.find("48;5;"), std::string::npos);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
}

// Without an alternate screen the shutdown's picture stays: blank, the cursor at the top left.
TEST_F(DocviewPresenter, WithoutAnAlternateScreenTheCursorEndsAtTheTopLeft) {
  PtyOptions o = Options();
  o.term = "vt100";
  PtyTerminal t(program_, {}, o);
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.ScreenText().find_first_not_of('\n'), std::string::npos) << t.ScreenText();
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorRow(), 1);
  EXPECT_EQ(t.CursorColumn(), 1);
}

// One line down is a scroll of the body rows: the region is set once and stays set.
TEST_F(DocviewPresenter, LinesDownScrollTheBodyWithTheRegionKeptSet) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
  for (int line = 24; line <= 28; ++line) {
    t.Send("\x1b[B");
    ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, line); })) << t.ScreenText();
    t.WaitQuiet(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ShowsLine(t, 2, 6));
  EXPECT_EQ(Count(t.Output(), "\x1b[2;24r"), 1u);
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_NE(t.Output().rfind("\x1b[r"), std::string::npos) << "the region is reset at exit";
}

// On 24 rows the terminal shows screen rows 2..25 and the title goes to the window's title.
TEST_F(DocviewPresenter, TwentyFourRowsShowTheBodyAndTheStatusBar) {
  PtyTerminal t(program_, {}, Options(24));
  // The first frame may come in pieces under load: wait for the body, the bar and the title.
  ASSERT_TRUE(t.WaitFor([&] {
    return ShowsLine(t, 23, 23) && t.RowText(24).find("Esc: quit") != std::string::npos &&
           t.Output().find("\x1b]2;") != std::string::npos;
  })) << t.ScreenText();
  EXPECT_TRUE(ShowsLine(t, 1, 1));
  EXPECT_NE(t.RowText(24).find("Esc: quit"), std::string::npos) << t.RowText(24);
  EXPECT_EQ(t.ScreenText().find("Two hundred"), std::string::npos);
  EXPECT_NE(t.Output().find("\x1b]2;Two hundred and forty lines"), std::string::npos);
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

// While the Find field is open the cursor is an underline; at exit the terminal's own shape
// comes back.
TEST_F(DocviewPresenter, TheFieldsCursorIsAnUnderline) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
  t.Send("f");
  ASSERT_TRUE(t.WaitFor([&] { return t.CursorVisible() && t.CursorRow() == 25; }));
  const std::string& out = t.Output();
  EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);
  t.Send("\x1b");
  ASSERT_TRUE(t.WaitFor([&] { return !t.CursorVisible(); }));
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  const std::size_t restored = t.Output().rfind("\x1b[0 q");
  ASSERT_NE(restored, std::string::npos) << "the shape is not given back";
  EXPECT_GT(restored, t.Output().rfind("\x1b[3 q"));
}

// A character typed into the field costs the character itself; a deletion a few bytes.
TEST_F(DocviewPresenter, TypingIntoTheFieldSendsLittleMoreThanTheCharacter) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.WaitFor([&] { return ShowsLine(t, 24, 23); })) << t.ScreenText();
  t.Send("f");
  ASSERT_TRUE(t.WaitFor([&] { return t.CursorVisible() && t.CursorColumn() == 7; }));
  t.WaitQuiet();
  struct Step {
    const char* keys;
    const char* field;
    int column;
  };
  const Step steps[] = {{"w", "Find: w", 8}, {"o", "Find: wo", 9}, {"\x7f", "Find: w", 8}};
  for (const Step& step : steps) {
    const std::size_t before = t.Output().size();
    t.Send(step.keys);
    ASSERT_TRUE(t.WaitFor([&] {
      return t.RowText(25).rfind(std::string(step.field) + "  ", 0) == 0 &&
             t.CursorColumn() == step.column;
    })) << t.RowText(25);
    t.WaitQuiet();
    EXPECT_LE(t.Output().size() - before, 8u) << step.field;
  }
  t.Send("\x1b");
  ASSERT_TRUE(t.WaitFor([&] { return !t.CursorVisible(); }));
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

// A terminal type that cannot place the cursor is refused as an unknown one is.
TEST_F(DocviewPresenter, ATerminalThatCannotPlaceTheCursorIsRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    PtyOptions o = Options();
    o.term = term;
    PtyTerminal t(program_, {}, o);
    EXPECT_EQ(t.WaitExit(), 1);
    EXPECT_NE(t.Output().find(term), std::string::npos) << t.Output();
    EXPECT_EQ(t.Output().find("\x1b["), std::string::npos);
  }
}

}  // namespace
}  // namespace dv::test
