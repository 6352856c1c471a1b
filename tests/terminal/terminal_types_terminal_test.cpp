// docview under the terminal types whose descriptions differ most, in a pseudo-terminal read back
// through libvterm: exact VGA colours as RGB where the type takes them, the window title and
// the cursor shape given back, xterm's modes only for xterm-like types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/pc_palette.h"
#include "tests/terminal/stamped_docview.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

constexpr int kBlack = 0, kBlue = 1, kLightGrey = 7, kYellow = 14, kWhite = 15;

class DocviewOnTerminalTypes : public StampedDocviewTest {
 protected:
  void SetUp() override {
    StampedDocviewTest::SetUp();
    std::string doc = "fA titled document\r";
    doc += "Line 1 is \x06" "bright\x05 and plain\r";
    for (int n = 2; n <= 60; ++n) doc += "Line " + std::to_string(n) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }

  static PtyOptions Options(const std::string& term, std::vector<std::string> env = {},
                            int rows = 25) {
    PtyOptions o;
    o.term = term;
    o.rows = rows;
    o.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
    for (std::string& e : env) o.env.push_back(std::move(e));
    return o;
  }

  static bool Started(PtyTerminal& t) { return t.WaitForText("Esc: quit"); }
};

// The first page's bars, text and highlight in the VGA palette's own RGB values.
void ExpectExactVgaColours(PtyTerminal& t, const std::string& what) {
  EXPECT_EQ(t.Cell(1, 1).fg, kPcPalette[kBlack].rgb) << what;
  EXPECT_EQ(t.Cell(1, 1).bg, kPcPalette[kLightGrey].rgb) << what;
  EXPECT_EQ(t.Cell(1, 2).fg, kPcPalette[kWhite].rgb) << what;
  EXPECT_EQ(t.Cell(1, 2).bg, kPcPalette[kBlue].rgb) << what;
  EXPECT_EQ(t.Cell(11, 2).fg, kPcPalette[kYellow].rgb) << what;
  EXPECT_EQ(t.Cell(80, 25).bg, kPcPalette[kLightGrey].rgb) << what;
}

TEST_F(DocviewOnTerminalTypes, DirectColourAndTrueColourShowTheVgaPaletteExactly) {
  struct Case {
    const char* term;
    std::vector<std::string> env;
    const char* form;  // a piece of the bytes that set the page's blue background
  };
  const Case cases[] = {
      {"konsole-direct", {}, "48;2;0;0;170"},
      {"vte-direct", {}, "48;2;0;0;170"},
      {"xterm-256color", {"COLORTERM=truecolor"}, "48;2;0;0;170"},
      {"tmux-256color", {"COLORTERM=24bit"}, "48;2;0;0;170"},
  };
  for (const Case& c : cases) {
    const std::string what = c.term + (c.env.empty() ? "" : " " + c.env[0]);
    PtyTerminal t(program_, {}, Options(c.term, c.env));
    ASSERT_TRUE(Started(t)) << what << "\n" << t.ScreenText();
    ExpectExactVgaColours(t, what);
    EXPECT_NE(t.Output().find(c.form), std::string::npos) << what;
    EXPECT_EQ(t.Output().find("38;5;"), std::string::npos) << what;
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0) << what;
  }
}

// On exactly 24 rows the title goes to the window; the user's title is pushed before and popped
// at exit wherever the type keeps a title stack.
TEST_F(DocviewOnTerminalTypes, TheWindowTitleIsGivenBackAtExit) {
  for (const char* term : {"tmux-256color", "rxvt-unicode-256color", "xterm-256color"}) {
    PtyTerminal t(program_, {}, Options(term, {}, 24));
    ASSERT_TRUE(Started(t)) << term << "\n" << t.ScreenText();
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0) << term;
    const std::string& out = t.Output();
    const std::size_t push = out.find("\x1b[22;2t");
    const std::size_t title = out.find("A titled document");
    const std::size_t pop = out.rfind("\x1b[23;2t");
    ASSERT_NE(title, std::string::npos) << term;
    EXPECT_LT(push, title) << term;
    EXPECT_TRUE(pop != std::string::npos && pop > title) << term;
  }
}

// Types that know nothing of xterm's title stack or private modes are sent none of them.
TEST_F(DocviewOnTerminalTypes, OtherTypesGetNoneOfXtermsModes) {
  for (const char* term : {"linux", "vt220", "screen", "ansi", "tmux-256color"}) {
    PtyTerminal t(program_, {}, Options(term, {}, 24));
    ASSERT_TRUE(Started(t)) << term << "\n" << t.ScreenText();
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0) << term;
    const std::string& out = t.Output();
    EXPECT_EQ(out.find("1036"), std::string::npos) << term;
    EXPECT_EQ(out.find("1007"), std::string::npos) << term;
    if (std::string(term) != "tmux-256color") {
      EXPECT_EQ(out.find("\x1b[22;2t"), std::string::npos) << term;
    }
  }
}

// The settings that show docview without colours.
struct MonoSetting {
  const char* name;
  const char* term;
  std::vector<std::string> env;
};

const MonoSetting kMonoSettings[] = {
    {"vt100", "vt100", {"DOCVIEW_ADAPTER=", "NO_COLOR="}},
    {"vt220", "vt220", {"DOCVIEW_ADAPTER=", "NO_COLOR="}},
    {"NO_COLOR=1", "xterm-256color", {"DOCVIEW_ADAPTER=", "NO_COLOR=1"}},
    {"DOCVIEW_ADAPTER=mono", "xterm-256color", {"DOCVIEW_ADAPTER=mono", "NO_COLOR="}},
};

PtyOptions MonoOptions(const MonoSetting& m) {
  PtyOptions o;
  o.term = m.term;
  o.env = m.env;
  return o;
}

// Schemes 1, 3 and 6 have bars in 80h, blinking black on black, which a monochrome display
// shows as nothing: without colours they are shown in reverse video, their text legible.
TEST_F(DocviewOnTerminalTypes, WithoutColoursInvisibleBarsShowInReverse) {
  for (const MonoSetting& m : kMonoSettings) {
    for (const char* scheme : {"1", "3", "6"}) {
      const std::string what = std::string(m.name) + " scheme " + scheme;
      PtyTerminal t(program_, {scheme}, MonoOptions(m));
      ASSERT_TRUE(Started(t)) << what << "\n" << t.ScreenText();
      EXPECT_NE(t.RowText(1).find("A titled document"), std::string::npos) << what;
      for (int column : {1, 40, 80}) {
        EXPECT_TRUE(t.Cell(column, 25).reverse) << what << " column " << column;
        EXPECT_TRUE(t.Cell(column, 1).reverse) << what << " column " << column;
        EXPECT_FALSE(t.Cell(column, 2).reverse) << what << " column " << column;
      }
      t.Send("\x1b");
      EXPECT_EQ(t.WaitExit(), 0) << what;
    }
  }
}

// Schemes 10 to 14 have normal and highlighted text that a monochrome display shows alike:
// without colours the highlight stands apart.
TEST_F(DocviewOnTerminalTypes, WithoutColoursHighlightsDifferFromNormalText) {
  auto look = [](const CellView& c) {
    return std::to_string(c.bold) + std::to_string(c.underline) + std::to_string(c.reverse);
  };
  for (const MonoSetting& m : kMonoSettings) {
    for (const char* scheme : {"0", "10", "11", "12", "13", "14"}) {
      const std::string what = std::string(m.name) + " scheme " + scheme;
      PtyTerminal t(program_, {scheme}, MonoOptions(m));
      ASSERT_TRUE(Started(t)) << what << "\n" << t.ScreenText();
      ASSERT_EQ(t.RowTrimmed(2), "Line 1 is bright and plain") << what;
      EXPECT_NE(look(t.Cell(11, 2)), look(t.Cell(1, 2))) << what << ": \"bright\" as plain text";
      EXPECT_EQ(look(t.Cell(18, 2)), look(t.Cell(1, 2))) << what;
      t.Send("\x1b");
      EXPECT_EQ(t.WaitExit(), 0) << what;
    }
  }
}

// vt100 and ansi cannot hide the cursor: after every frame it waits in the bottom-right
// corner, not wherever the last change was written.
TEST_F(DocviewOnTerminalTypes, ACursorThatCannotBeHiddenWaitsInOneCorner) {
  for (const char* term : {"vt100", "ansi"}) {
    PtyTerminal t(program_, {}, Options(term));
    ASSERT_TRUE(Started(t)) << term << "\n" << t.ScreenText();
    t.WaitQuiet();
    EXPECT_EQ(t.CursorRow(), 25) << term;
    EXPECT_EQ(t.CursorColumn(), 80) << term;
    t.Send("\x1b[B");  // Down: the body scrolls and the position changes
    ASSERT_TRUE(t.WaitForRowText(2, "Line 2")) << term << "\n" << t.ScreenText();
    t.WaitQuiet();
    EXPECT_EQ(t.CursorRow(), 25) << term;
    EXPECT_EQ(t.CursorColumn(), 80) << term;
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0) << term;
  }
}

// TERM=ansi's Ins is Esc [ L, which only the entry itself names: in the Find field it switches
// to overwrite, so the x typed at the start replaces the a.
TEST_F(DocviewOnTerminalTypes, AnsisOwnInsKeyWorksInTheField) {
  PtyTerminal t(program_, {}, Options("ansi"));
  ASSERT_TRUE(Started(t)) << t.ScreenText();
  t.Send("f");
  ASSERT_TRUE(t.WaitFor([&] { return t.CursorRow() == 25; })) << t.ScreenText();
  t.Send("abc");
  ASSERT_TRUE(t.WaitForRowText(25, "abc")) << t.RowText(25);
  t.Send("\x1b[H");  // ansi's Home
  t.Send("\x1b[L");  // ansi's Ins
  t.Send("x");
  ASSERT_TRUE(t.WaitForRowText(25, "xbc")) << t.RowText(25);
  EXPECT_EQ(t.RowText(25).find("xabc"), std::string::npos) << t.RowText(25);
  t.Send("\x1b");
  ASSERT_TRUE(t.WaitForText("Esc: quit"));
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
