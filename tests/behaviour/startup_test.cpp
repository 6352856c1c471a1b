// Reader start-up: header line, line and menu tables, title bar, colour arguments, adapter
// classes; and the screen given back at shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/cursor.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

TEST(StartUp, ShowsTitleStatusBarAndFirstPage) {
  HeadlessReader r(Document().Header('f', "My Title").Lines(30).Text());
  EXPECT_EQ(r.RowTrimmed(1), "My Title");
  EXPECT_EQ(r.AttrAt(1, 1), 0x70);
  EXPECT_EQ(r.RowTrimmed(2), "line 1");
  EXPECT_EQ(r.AttrAt(1, 2), 0x1F);
  EXPECT_EQ(r.RowTrimmed(24), "line 23");
  EXPECT_EQ(r.View().vs.bottomLine, 23);
  EXPECT_EQ(r.View().vs.lineCount, 30);
  EXPECT_EQ(r.RowText(25, 9, 17), "<P>rint, ");
}

struct HeaderCase {
  std::string first;  // the document's first line
  bool header;
  bool printer;
  bool file;
};

// The first byte decides: "#", "f", "p" make a header line; anything else, capitals included,
// is body line 1 and offers no printing.
TEST(StartUp, FirstByteDecidesHeaderAndPrinting) {
  const std::vector<HeaderCase> cases = {
      {"FTitle", false, false, false}, {"PTitle", false, false, false},
      {"xTitle", false, false, false}, {"#Title", true, false, false},
      {"pTitle", true, true, false},   {"fTitle", true, false, true},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.first);
    HeadlessReader r(Document().Line(c.first).Lines(40).Text());
    r.Keys("");
    const Viewer& v = r.View();
    EXPECT_EQ(v.g.printToPrinterAllowed, c.printer);
    EXPECT_EQ(v.g.printToFileAllowed, c.file);
    EXPECT_EQ(r.RowText(25, 9, 17), c.printer || c.file ? "<P>rint, " : std::string(9, ' '));
    if (c.header) {
      EXPECT_EQ(v.vs.bodyStart, 8);
      EXPECT_EQ(r.RowTrimmed(1), "Title");
      EXPECT_EQ(r.RowTrimmed(2), "line 2");  // Lines() numbers on from the header line
      EXPECT_EQ(v.vs.lineCount, 40);
    } else {
      EXPECT_EQ(v.vs.bodyStart, 1);
      EXPECT_EQ(r.RowText(1), Pad(""));
      EXPECT_EQ(r.AttrAt(1, 1), 0x07);  // as the mode switch left it
      EXPECT_EQ(r.RowTrimmed(2), c.first);
      EXPECT_EQ(v.vs.lineCount, 41);
    }
    // P opens the print dialog only where the header allows printing.
    const std::string before = r.RowText(25);
    r.Keys("p");
    if (c.printer || c.file) {
      EXPECT_NE(r.RowText(25), before);
      r.Keys(kEsc);
    } else {
      EXPECT_EQ(r.RowText(25), before);
      EXPECT_TRUE(r.Platform().Waits().empty());
    }
  }
}

TEST(StartUp, FlagAloneIsTitleBarOfBlanks) {
  HeadlessReader r(Document().Header('#', "").Line("body").Text());
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(r.CharAt(c, 1), ' ') << c;
    EXPECT_EQ(r.AttrAt(c, 1), 0x70) << c;
  }
  EXPECT_EQ(r.RowTrimmed(2), "body");
}

TEST(StartUp, TitleBarShowsTitleBytesAsGlyphsAndTabsAsEightBlanks) {
  HeadlessReader r(Document().Header('f', "a\tb\x06T\x0F" "12").Line("x").Text());
  EXPECT_EQ(r.RowTrimmed(1), "a        b\x06T\x0F" "12");
  HeadlessReader wide(Document().Header('f', std::string(79, 'w')).Line("x").Text());
  EXPECT_EQ(wide.RowText(1), std::string(79, 'w') + " ");
  EXPECT_EQ(wide.AttrAt(80, 1), 0x70);
  // Over-wide titles (damaged images) are cut: column 80 stays a blank.
  HeadlessReader over(Document().Header('f', std::string(77, 'w') + "\t").Line("x").Text());
  EXPECT_EQ(over.RowText(1), Pad(std::string(77, 'w')));
  HeadlessReader longer(Document().Header('f', std::string(90, 'w')).Line("x").Text());
  EXPECT_EQ(longer.RowText(1), std::string(79, 'w') + " ");
}

TEST(StartUp, LineTableEndEntries) {
  {
    SCOPED_TRACE("only a header line");
    HeadlessReader r("fTitle\r");
    const ViewerState& s = r.View().vs;
    EXPECT_EQ(s.lineCount, 0);
    EXPECT_EQ(s.bodyStart, 8);
    EXPECT_EQ(s.lineStart[1], s.bodyStart);
    EXPECT_EQ(s.lineStart[2], kLineTableSentinel);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(r.RowText(row), Pad("")) << row;
  }
  {
    SCOPED_TRACE("exactly one line end");
    HeadlessReader r("\r");
    const ViewerState& s = r.View().vs;
    EXPECT_EQ(s.lineCount, 1);
    EXPECT_EQ(s.lineStart[1], 1);
    EXPECT_EQ(s.lineStart[2], 2);
    EXPECT_EQ(s.lineStart[3], kLineTableSentinel);
  }
  {
    SCOPED_TRACE("a last line without a line end");
    HeadlessReader r("ab\rcd");
    const ViewerState& s = r.View().vs;
    EXPECT_EQ(s.lineCount, 2);
    EXPECT_EQ(s.lineStart[2], 4);
    EXPECT_EQ(s.lineStart[3], s.docEnd + 1);
    EXPECT_EQ(s.lineStart[4], kLineTableSentinel);
    EXPECT_EQ(r.RowTrimmed(3), "cd");
  }
}

// The positions of every marker in the text, 1-based.
std::vector<std::uint16_t> MarkerPositions(const std::string& text) {
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\x0F') out.push_back(static_cast<std::uint16_t>(i + 1));
  return out;
}

TEST(StartUp, MenuTableTakesFirstNineMarkersOfLinesOneTo99InDocumentOrder) {
  {
    SCOPED_TRACE("twelve markers near the top");
    Document d;
    d.Header('f', "Menu");
    for (int i = 1; i <= 12; ++i) d.Line("entry " + std::to_string(i) + "\x0F" + "20");
    d.Lines(30);
    const std::string text = d.Text();
    HeadlessReader r(text);
    const std::vector<std::uint16_t> markers = MarkerPositions(text);
    ASSERT_EQ(r.View().g.menuCount, 9);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(r.View().vs.menuPos[k], markers[k - 1]) << k;
  }
  {
    SCOPED_TRACE("a marker in line 99 counts, one in line 100 does not");
    Document d;
    d.Lines(98).Line("in 99 1\x0F" "5").Line("in 100 2\x0F" "6").Lines(10);
    const std::string text = d.Text();
    HeadlessReader r(text);
    ASSERT_EQ(r.View().g.menuCount, 1);
    EXPECT_EQ(r.View().vs.menuPos[1], MarkerPositions(text)[0]);
  }
  {
    SCOPED_TRACE("markers only from line 100");
    HeadlessReader r(Document().Lines(99).Line("1\x0F" "3").Text());
    EXPECT_EQ(r.View().g.menuCount, 0);
  }
}

struct ArgumentCase {
  std::vector<std::string> arguments;
  AdapterKind adapter;
  std::uint8_t normal, highlight, bar;
};

// Image colours 2A/2B/3C tell the image's colours apart from every scheme.
TEST(StartUp, ColourArgumentChoosesScheme) {
  const std::vector<ArgumentCase> cases = {
      {{}, AdapterKind::Vga, 0x2A, 0x2B, 0x3C},
      {{}, AdapterKind::Cga, 0x2A, 0x2B, 0x3C},
      {{}, AdapterKind::Mono, 0x07, 0x0E, 0x70},
      {{"0"}, AdapterKind::Vga, 0x07, 0x0E, 0x70},
      {{"18"}, AdapterKind::Vga, 0x6E, 0x6F, 0x40},
      {{"+7"}, AdapterKind::Vga, 0x0E, 0x0F, 0x1F},
      {{"$A"}, AdapterKind::Vga, 0x1F, 0x1E, 0x90},
      {{"17"}, AdapterKind::Mono, 0x8F, 0x8E, 0x70},  // applied unchanged on mono
      {{"3", "4"}, AdapterKind::Vga, 0x2A, 0x2B, 0x3C},
  };
  for (const ArgumentCase& c : cases) {
    std::string name;
    for (const std::string& a : c.arguments) name += "[" + a + "]";
    SCOPED_TRACE(name + " adapter " + std::to_string(static_cast<int>(c.adapter)));
    RunOptions options;
    options.arguments = c.arguments;
    options.platform.adapter = c.adapter;
    options.image = {0, 0x2A, 0x2B, 0x3C};
    HeadlessReader r(Document().Header('f', "T").Line("\x06H\x05n").Text(), options);
    ASSERT_FALSE(r.Ended());
    EXPECT_EQ(r.AttrAt(1, 2), c.highlight);
    EXPECT_EQ(r.AttrAt(2, 2), c.normal);
    EXPECT_EQ(r.AttrAt(1, 3), c.normal);
    EXPECT_EQ(r.AttrAt(1, 1), c.bar);
    EXPECT_EQ(r.AttrAt(20, 25), c.bar);
  }
}

TEST(StartUp, BadColourArgumentShowsValidRangeAndEndsWithUsageCode) {
  for (const std::string arg : {"19", "-1", "5x", "$", "1.5"}) {
    SCOPED_TRACE("[" + arg + "]");
    RunOptions options;
    options.arguments = {arg};
    options.platform.startUpAttr = 0x1E;
    HeadlessReader r(Document().Header('f', "Title").Lines(30).Text(), options);
    ASSERT_TRUE(r.Ended());
    EXPECT_EQ(r.ExitCode(), 2);
    EXPECT_EQ(r.RowText(1), Pad(""));
    EXPECT_EQ(r.RowText(2), Pad("Valid colours 0..18"));
    for (int c = 1; c <= 19; ++c) EXPECT_EQ(r.AttrAt(c, 2), 0x1E) << c;
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(r.RowText(row), Pad("")) << row;
  }
}

struct AdapterCase {
  AdapterKind kind;
  std::uint8_t adapterClass;
  bool brightBackground;
};

TEST(StartUp, AdapterClassAndBrightBackgroundUntilShutdown) {
  const std::vector<AdapterCase> cases = {{AdapterKind::Mono, 1, false},
                                          {AdapterKind::Cga, 2, true},
                                          {AdapterKind::Ega, 3, true},
                                          {AdapterKind::Vga, 3, true}};
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapterClass));
    RunOptions options;
    options.platform.adapter = c.kind;
    HeadlessReader r(Document().Lines(30).Text(), options);
    EXPECT_EQ(r.View().g.adapterClass, c.adapterClass);
    EXPECT_EQ(r.Platform().Bios().BrightBackground(), c.brightBackground);
    r.Keys(kEsc);
    ASSERT_TRUE(r.Ended());
    EXPECT_FALSE(r.Platform().Bios().BrightBackground());
  }
}

// The bad argument exits after the bright background was set, and leaves it set.
TEST(StartUp, BadArgumentLeavesBrightBackgroundOn) {
  RunOptions options;
  options.arguments = {"99"};
  HeadlessReader r(Document().Lines(3).Text(), options);
  ASSERT_TRUE(r.Ended());
  EXPECT_TRUE(r.Platform().Bios().BrightBackground());
}

TEST(ShutDown, BlankScreenInStartUpAttributeCursorVisibleAtTopLeft) {
  RunOptions options;
  options.platform.startUpAttr = 0x1E;
  HeadlessReader r(Document().Header('f', "Title").Lines(40).Text(), options);
  EXPECT_FALSE(r.Platform().Bios().CursorVisible());
  r.Keys(kPgDn + kDown + kEsc);
  ASSERT_TRUE(r.Ended());
  EXPECT_EQ(r.ExitCode(), 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(r.RowText(row), Pad("")) << row;
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(r.AttrAt(c, row), 0x1E) << c << "," << row;
  }
  EXPECT_TRUE(r.Platform().Bios().CursorVisible());
  EXPECT_EQ(CursorColumn(r.Con()), 1);
  EXPECT_EQ(CursorRow(r.Con()), 1);
}

}  // namespace
}  // namespace dv::test
