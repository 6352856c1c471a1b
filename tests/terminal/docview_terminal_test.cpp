// docview in a pseudo-terminal: a stamped document of 100 lines, its first page, a page down,
// the last page and Esc, read back through a real terminal emulator.
#include <gtest/gtest.h>

#include <string>

#include "screen/pc_palette.h"
#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

// The colour a PC colour number shows as on a 256-colour terminal.
std::uint32_t Rgb(int pcColour) { return Xterm256Rgb(kPcPalette[pcColour].xterm256); }

constexpr int kBlack = 0, kBlue = 1, kLightGrey = 7, kYellow = 14, kWhite = 15;

// Row 25 in UTF-8 (the arrows are code page 437 bytes 18h and 19h).
std::string StatusRow(const std::string& indicator, const std::string& number) {
  return indicator +
         " <P>rint, <F>ind, <R>epeat, F1: Help, \u2191/\u2193,PgUp/Dn,Hm/End, Esc: quit " + number +
         " ";
}

std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

class DocviewTerminal : public StampedDocviewTest {
 protected:
  void SetUp() override {
    StampedDocviewTest::SetUp();
    // Line 1 has a highlighted word; the rest are numbered.
    std::string doc = "fA hundred lines\r";
    doc += "Line 1 is \x06" "bright\x05 and plain\r";
    for (int n = 2; n <= 100; ++n) doc += "Line " + std::to_string(n) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }
};

TEST_F(DocviewTerminal, FirstPagePageDownEndAndEsc) {
  PtyOptions options;
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
  PtyTerminal t(program_, {}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25) == StatusRow(" More..", "  23"); }))
      << t.ScreenText() << "\nrow 25: [" << t.RowText(25) << "]\nwanted: ["
      << StatusRow(" More..", "  23") << "]";
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());

  // Title bar: black on light grey; the page: white on blue, the highlight yellow on blue.
  EXPECT_EQ(t.RowText(1), Pad("A hundred lines"));
  EXPECT_EQ(t.Cell(1, 1).fg, Rgb(kBlack));
  EXPECT_EQ(t.Cell(1, 1).bg, Rgb(kLightGrey));
  EXPECT_EQ(t.Cell(80, 1).bg, Rgb(kLightGrey));
  EXPECT_EQ(t.RowText(2), Pad("Line 1 is bright and plain"));
  EXPECT_EQ(t.Cell(1, 2).fg, Rgb(kWhite));
  EXPECT_EQ(t.Cell(1, 2).bg, Rgb(kBlue));
  EXPECT_EQ(t.Cell(11, 2).fg, Rgb(kYellow));  // "bright"
  EXPECT_EQ(t.Cell(11, 2).bg, Rgb(kBlue));
  EXPECT_EQ(t.Cell(18, 2).fg, Rgb(kWhite));  // " and plain"
  EXPECT_EQ(t.Cell(80, 2).bg, Rgb(kBlue));
  EXPECT_EQ(t.RowTrimmed(24), "Line 23");
  for (int col : {1, 46, 79, 80}) {
    EXPECT_EQ(t.Cell(col, 25).fg, Rgb(kBlack)) << "column " << col;
    EXPECT_EQ(t.Cell(col, 25).bg, Rgb(kLightGrey)) << "column " << col;
  }
  for (const CellView& c : {t.Cell(1, 1), t.Cell(1, 2), t.Cell(1, 25)}) {
    EXPECT_FALSE(c.fgDefault);
    EXPECT_FALSE(c.bgDefault);
  }

  t.Send("\x1b[6~");  // PgDn: line 23 becomes the top line
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25) == StatusRow(" More..", "  45"); }))
      << t.ScreenText();
  EXPECT_EQ(t.RowTrimmed(2), "Line 23");
  EXPECT_EQ(t.RowTrimmed(24), "Line 45");
  EXPECT_EQ(t.RowText(1), Pad("A hundred lines"));

  t.Send("\x1b[F");  // End
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25) == StatusRow(" End   ", " 100"); }))
      << t.ScreenText();
  EXPECT_EQ(t.RowTrimmed(2), "Line 78");
  EXPECT_EQ(t.RowTrimmed(24), "Line 100");
  EXPECT_EQ(t.Cell(1, 24).fg, Rgb(kWhite));
  EXPECT_EQ(t.Cell(1, 24).bg, Rgb(kBlue));

  t.Send("\x1b");  // Esc
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  // The terminal's own screen is back, in its own colours, without the reader's page.
  EXPECT_EQ(t.ScreenText().find("Line"), std::string::npos) << t.ScreenText();
  EXPECT_TRUE(t.Cell(1, 1).bgDefault);
  EXPECT_TRUE(t.Cell(1, 25).bgDefault);
}

// A terminal that ignores the switch to the alternate screen (tmux's alternate-screen off,
// xterm's titeInhibit) shows the pages on its own screen: quit leaves it blank, in its own
// colours, with the cursor shown at the top left, as the shutdown leaves the PC's screen.
TEST_F(DocviewTerminal, QuitLeavesATerminalWithoutAnAlternateScreenBlank) {
  PtyOptions options;
  options.alternateScreen = false;
  PtyTerminal t(program_, {}, options);
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(2) == "Line 1 is bright and plain"; }))
      << t.ScreenText();
  t.Send("\x1b[6~");  // PgDn
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(2) == "Line 23"; })) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.ScreenText().find_first_not_of('\n'), std::string::npos) << t.ScreenText();
  for (int row : {1, 12, 25})
    for (int column : {1, 40, 80}) {
      EXPECT_TRUE(t.Cell(column, row).bgDefault) << column << "," << row;
      EXPECT_TRUE(t.Cell(column, row).fgDefault) << column << "," << row;
    }
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorRow(), 1);
  EXPECT_EQ(t.CursorColumn(), 1);
}

}  // namespace
}  // namespace dv::test
