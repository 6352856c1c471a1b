// docview in a pseudo-terminal: the help window over the page and gone again, then a Find typed
// into the field with the cursor showing, and the match's cells in the match colour.
#include <gtest/gtest.h>

#include <string>

#include "screen/pc_palette.h"
#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

std::uint32_t Rgb(int pcColour) { return Xterm256Rgb(kPcPalette[pcColour].xterm256); }

constexpr int kBlack = 0, kBlue = 1, kLightGrey = 7, kLightGreen = 10, kYellow = 14, kWhite = 15;

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

class FindHelpTerminal : public StampedDocviewTest {
 protected:
  void SetUp() override {
    StampedDocviewTest::SetUp();
    // A menu link on line 1; the word sought on line 45, with a style code inside it.
    std::string doc = "fFind and help\r";
    doc += "Menu: 1\x0f" "40 chapter\r";
    for (int n = 2; n <= 60; ++n)
      doc += n == 45 ? std::string("Line 45 has the wo\x06rd\x05 in it\r")
                     : "Line " + std::to_string(n) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }
};

TEST_F(FindHelpTerminal, HelpThenFindWithTheCursorInTheField) {
  PtyOptions options;
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
  PtyTerminal t(program_, {}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 23"; })) << t.ScreenText();
  ASSERT_TRUE(t.WaitForRowText(25, "  23 ")) << t.ScreenText();
  EXPECT_FALSE(t.CursorVisible());

  // F1: the window, its shadow, the menu lines and the file output on the print line.
  t.Send("\x1bOP");
  ASSERT_TRUE(t.WaitFor([&] {
    return Contains(t.RowText(22), "- Press any key to exit help -") &&
           t.Cell(63, 23).text == "\u2593" && t.Cell(63, 23).bg == Rgb(kLightGrey);
  })) << t.ScreenText();
  EXPECT_TRUE(Contains(t.RowText(4), "- Help -"));
  EXPECT_TRUE(Contains(t.RowText(8), "<P>rint : to send text to printer OR file"));
  EXPECT_TRUE(Contains(t.RowText(14), "Alt-0   : move to main menu"));
  EXPECT_TRUE(Contains(t.RowText(17), "menu picks"));
  EXPECT_EQ(t.Cell(36, 4).fg, Rgb(kYellow));
  EXPECT_EQ(t.Cell(36, 4).bg, Rgb(kBlue));
  EXPECT_EQ(t.Cell(20, 10).fg, Rgb(kWhite));
  EXPECT_EQ(t.Cell(20, 10).bg, Rgb(kBlue));
  for (const auto& [col, row] : {std::pair{14, 4}, std::pair{14, 22}, std::pair{63, 23}}) {
    const CellView shade = t.Cell(col, row);
    EXPECT_EQ(shade.text, "\u2593") << col << "," << row;
    EXPECT_EQ(shade.fg, Rgb(kBlack)) << col << "," << row;
    EXPECT_EQ(shade.bg, Rgb(kLightGrey)) << col << "," << row;
  }
  EXPECT_EQ(t.RowTrimmed(1), "Find and help");

  // Any key closes it; the page is back and the key did nothing else.
  t.Send("x");
  ASSERT_TRUE(t.WaitFor([&] {
    return t.RowTrimmed(4) == "Line 3" && t.RowTrimmed(22) == "Line 21" &&
           t.RowTrimmed(23) == "Line 22";
  })) << t.ScreenText();
  EXPECT_EQ(t.RowTrimmed(2), "Menu: 1 chapter");
  EXPECT_FALSE(t.CursorVisible());

  // f: the prompt and the field, with the cursor after the typed text.
  t.Send("f");
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25).rfind("Find: ", 0) == 0; })) << t.ScreenText();
  t.Send("WORD");
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25).rfind("Find: WORD ", 0) == 0; }))
      << t.ScreenText();
  ASSERT_TRUE(t.WaitFor([&] { return t.CursorVisible() && t.CursorColumn() == 11; }));
  EXPECT_EQ(t.CursorRow(), 25);
  EXPECT_EQ(t.Cell(1, 25).fg, Rgb(kYellow));
  EXPECT_EQ(t.Cell(1, 25).bg, Rgb(kBlue));
  EXPECT_EQ(t.Cell(34, 25).fg, Rgb(kWhite));
  EXPECT_EQ(t.Cell(34, 25).bg, Rgb(kBlue));

  // Enter: line 45 on row 12, the match repainted on its four visible characters.
  t.Send("\r");
  ASSERT_TRUE(t.WaitFor([&] {
    return t.RowTrimmed(12) == "Line 45 has the word in it" && !t.CursorVisible() &&
           t.Cell(20, 12).fg == Rgb(kLightGreen) && Contains(t.RowText(25), "<F>ind, <R>epeat, ") &&
           t.RowText(25).rfind(" More..", 0) == 0;
  })) << t.ScreenText();
  EXPECT_EQ(t.RowTrimmed(2), "Line 35");
  for (int col = 17; col <= 20; ++col) {
    EXPECT_EQ(t.Cell(col, 12).fg, Rgb(kLightGreen)) << col;
    EXPECT_EQ(t.Cell(col, 12).bg, Rgb(kBlue)) << col;
  }
  EXPECT_EQ(t.Cell(16, 12).fg, Rgb(kWhite));
  EXPECT_EQ(t.Cell(21, 12).fg, Rgb(kWhite));  // the style code switched back to normal

  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
