// Reader start-up: header line, line and menu tables, title bar, colour arguments, adapter
// classes; and the screen given back at shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/cursor.h"
#include "tests/behaviour/print_support.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// Starts a reader on a built document or a raw image and checks what start-up left behind.
// Constructing HeadlessReader runs start-up, so tables and flags can be read at once from View()
// and the screen from the row and attribute helpers; Keys() then drives the reader on, and Esc
// ends it. Screen, BIOS state and exit code stay readable after the end, which the shutdown and
// bad argument tests rely on. Pad widens expected text to all 80 columns, so that a row comparison
// also catches leftover characters.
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
  EXPECT_EQ(r.View().state.bottomLine, 23);
  EXPECT_EQ(r.View().state.lineCount, 30);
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
    EXPECT_EQ(v.globals.printToPrinterAllowed, c.printer);
    EXPECT_EQ(v.globals.printToFileAllowed, c.file);
    // The prompt fills columns 9 to 17; where printing is not offered, the same nine columns are
    // blank.
    EXPECT_EQ(r.RowText(25, 9, 17), c.printer || c.file ? "<P>rint, " : std::string(9, ' '));
    if (c.header) {
      // Flag, "Title" and line end take positions 1 to 7, so the body starts at 8. The header is
      // not counted as a line: 40 here, against 41 when the first line belongs to the body.
      EXPECT_EQ(v.state.bodyStart, 8);
      EXPECT_EQ(r.RowTrimmed(1), "Title");
      EXPECT_EQ(r.RowTrimmed(2), "line 2");  // Lines() numbers on from the header line
      EXPECT_EQ(v.state.lineCount, 40);
    } else {
      EXPECT_EQ(v.state.bodyStart, 1);
      EXPECT_EQ(r.RowText(1), Pad(""));
      EXPECT_EQ(r.AttrAt(1, 1), 0x07);  // as the mode switch left it
      EXPECT_EQ(r.RowTrimmed(2), c.first);
      EXPECT_EQ(v.state.lineCount, 41);
    }
    // P opens the print dialog only where the header allows printing.
    const std::string before = r.RowText(25);
    r.Keys("p");
    if (c.printer || c.file) {
      EXPECT_NE(r.RowText(25), before);
      r.Keys(kEsc);
    } else {
      EXPECT_EQ(r.RowText(25), before);
      // No wait was recorded either, so the refused key did not flash a message.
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
  // A header with no title still uses up the first line, so the body begins on row 2 as usual.
  EXPECT_EQ(r.RowTrimmed(2), "body");
}

TEST(StartUp, TitleBarShowsTitleBytesAsGlyphsAndTabsAsEightBlanks) {
  // A tab is eight blanks wherever it stands, not a move to a tab stop: "b" lands in column 10,
  // after "a" and the blanks. The style code and the marker are shown as characters here, unlike
  // in the body. The literal is split before "12" because the hex escape would otherwise swallow
  // the digits.
  HeadlessReader r(Document().Header('f', "a\tb\x06T\x0F" "12").Line("x").Text());
  EXPECT_EQ(r.RowTrimmed(1), "a        b\x06T\x0F" "12");
  // 79 characters is the widest title that fits, since column 80 is kept blank.
  HeadlessReader wide(Document().Header('f', std::string(79, 'w')).Line("x").Text());
  EXPECT_EQ(wide.RowText(1), std::string(79, 'w') + " ");
  EXPECT_EQ(wide.AttrAt(80, 1), 0x70);
  // Over-wide titles (damaged images) are cut: column 80 stays a blank.
  HeadlessReader over(Document().Header('f', std::string(77, 'w') + "\t").Line("x").Text());
  EXPECT_EQ(over.RowText(1), Pad(std::string(77, 'w')));
  HeadlessReader longer(Document().Header('f', std::string(90, 'w')).Line("x").Text());
  EXPECT_EQ(longer.RowText(1), std::string(79, 'w') + " ");
}

// A tab that reaches column 80 or beyond still leaves the whole of row 1 a bar: its blanks run
// to column 80 in the bar attribute, and the page below is not touched.
TEST(StartUp, TitleTabReachingColumn80KeepsTheBarToTheEnd) {
  // With eight blanks per tab these titles reach columns 80, 84 and 86, so the "z" after the tab
  // never has room to show.
  for (int before : {72, 76, 78}) {
    SCOPED_TRACE(before);
    RunOptions options;
    // Differs from the bar attribute, so a cell of row 1 that the bar missed would be noticed.
    options.platform.startUpAttr = 0x0A;
    const std::string title(static_cast<std::size_t>(before), 'w');
    HeadlessReader r(Document().Header('f', title + "\tz").Line("x").Text(), options);
    EXPECT_EQ(r.RowText(1), Pad(title));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(r.AttrAt(c, 1), 0x70) << c;
    EXPECT_EQ(r.RowTrimmed(2), "x");
  }
}

// For n body lines, entries 1 to n hold the line starts, entry n + 1 the position after the last
// line and entry n + 2 the sentinel. With no body at all, entry 1 is therefore already the end
// position, equal to bodyStart.
TEST(StartUp, LineTableEndEntries) {
  {
    SCOPED_TRACE("only a header line");
    HeadlessReader r("fTitle\r");
    const ViewerState& s = r.View().state;
    EXPECT_EQ(s.lineCount, 0);
    EXPECT_EQ(s.bodyStart, 8);
    EXPECT_EQ(s.lineStart[1], s.bodyStart);
    EXPECT_EQ(s.lineStart[2], kLineTableSentinel);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(r.RowText(row), Pad("")) << row;
  }
  {
    SCOPED_TRACE("exactly one line end");
    HeadlessReader r("\r");
    const ViewerState& s = r.View().state;
    EXPECT_EQ(s.lineCount, 1);
    EXPECT_EQ(s.lineStart[1], 1);
    EXPECT_EQ(s.lineStart[2], 2);
    EXPECT_EQ(s.lineStart[3], kLineTableSentinel);
  }
  {
    SCOPED_TRACE("a last line without a line end");
    HeadlessReader r("ab\rcd");
    const ViewerState& s = r.View().state;
    EXPECT_EQ(s.lineCount, 2);
    // "ab" and its line end take positions 1 to 3. The last line has no line end, yet the entry
    // after it is still docEnd + 1.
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
    ASSERT_EQ(r.View().globals.menuCount, 9);
    // menuPos is used from index 1 and the vector from 0, hence k - 1.
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(r.View().state.menuPos[k], markers[k - 1]) << k;
  }
  {
    SCOPED_TRACE("a marker in line 99 counts, one in line 100 does not");
    Document d;
    d.Lines(98).Line("in 99 1\x0F" "5").Line("in 100 2\x0F" "6").Lines(10);
    const std::string text = d.Text();
    HeadlessReader r(text);
    ASSERT_EQ(r.View().globals.menuCount, 1);
    EXPECT_EQ(r.View().state.menuPos[1], MarkerPositions(text)[0]);
  }
  {
    SCOPED_TRACE("markers only from line 100");
    // The table is empty here, so it is the line limit and not a full table that keeps this marker
    // out.
    HeadlessReader r(Document().Lines(99).Line("1\x0F" "3").Text());
    EXPECT_EQ(r.View().globals.menuCount, 0);
  }
}

struct ArgumentCase {
  std::vector<std::string> arguments;
  AdapterKind adapter;
  std::uint8_t normal, highlight, bar;
};

// Image colours 2A/2B/3C tell the image's colours apart from every scheme.
TEST(StartUp, ColourArgumentChoosesScheme) {
  // Without an argument the image's colours apply on VGA and CGA, while mono takes the values of
  // scheme 0 instead. Two arguments count as none. A plus sign and "$" hexadecimal are accepted,
  // so "$A" is scheme 10.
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
    // Code 6 starts the highlight and code 5 returns to normal. Neither takes a column, so "H" is
    // in column 1 and "n" in column 2; row 3 is past the last line and shows the normal attribute.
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
  // One past the top, below zero, trailing text, a hexadecimal prefix without digits, and a
  // fraction.
  for (const std::string arg : {"19", "-1", "5x", "$", "1.5"}) {
    SCOPED_TRACE("[" + arg + "]");
    RunOptions options;
    options.arguments = {arg};
    // Unlike the default, this value shows that the message is written in the attribute found at
    // start-up.
    options.platform.startUpAttr = 0x1E;
    HeadlessReader r(Document().Header('f', "Title").Lines(30).Text(), options);
    ASSERT_TRUE(r.Ended());
    EXPECT_EQ(r.ExitCode(), 2);
    EXPECT_EQ(r.RowText(1), Pad(""));
    EXPECT_EQ(r.RowText(2), Pad("Valid colours 0..18"));
    // The message is 19 characters long, so exactly its own cells are checked.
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
    EXPECT_EQ(r.View().globals.adapterClass, c.adapterClass);
    EXPECT_EQ(r.Platform().Bios().BrightBackground(), c.brightBackground);
    // Esc takes the ordinary way out, which must switch the bright background off again.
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
  // Hidden while reading, so the visible cursor checked at the end is the work of the shutdown.
  EXPECT_FALSE(r.Platform().Bios().CursorVisible());
  // Moves through the document first, so the screen to be cleared is not just the one start-up
  // drew.
  r.Keys(kPgDn + kDown + kEsc);
  ASSERT_TRUE(r.Ended());
  EXPECT_EQ(r.ExitCode(), 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(r.RowText(row), Pad("")) << row;
    // ASSERT leaves the test at the first wrong cell instead of reporting up to 2000 of them.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(r.AttrAt(c, row), 0x1E) << c << "," << row;
  }
  EXPECT_TRUE(r.Platform().Bios().CursorVisible());
  EXPECT_EQ(CursorColumn(r.Con()), 1);
  EXPECT_EQ(CursorRow(r.Con()), 1);
}

// Damaged images: every key of the reader, printing to a file included, on images that break
// the requirements; run under the sanitizers, nothing may read or write outside the tables.
struct DamagedCase {
  const char* name;
  std::string text;     // the whole docText field (up to 10000 bytes, blanks after it)
  std::uint16_t docLength;
  // From here on, what the reader must make of the image. docEnd is docLength - 1, but never below
  // 0 or above 9999, and it is lower still when the line table fills up first.
  std::uint16_t lineCount;
  std::uint16_t docEnd;
  std::string row1, row2;  // trimmed
};

std::vector<std::uint8_t> DamagedImage(const std::string& text, std::uint16_t docLength) {
  // An image of an empty document supplies the other fields; text and length are then written over
  // it independently, so they may contradict each other. Text beyond kDocTextSize is dropped.
  std::vector<std::uint8_t> image = MakeImage("");
  for (std::size_t i = 0; i < text.size() && i < kDocTextSize; ++i)
    image[kOffsetDocText + i] = static_cast<std::uint8_t>(text[i]);
  // Low byte first, as the image stores its words.
  image[kOffsetDocLength] = static_cast<std::uint8_t>(docLength & 0xFF);
  image[kOffsetDocLength + 1] = static_cast<std::uint8_t>(docLength >> 8);
  return image;
}

// Key scripts, one run each: the help window and a print job read the keys typed ahead.
std::vector<std::string> EveryKey(bool print) {
  std::string keys = kEnd + kPgDn + kDown + " " + kUp + kUp + kPgUp + kHome + kEnd + kPgUp;
  keys += "f9" + kEnter + "rr" + "123456789";
  // The scan codes of Alt-1 to Alt-9 and Alt-0 follow one another without a gap, with Alt-0 last.
  for (std::uint8_t scan = pc_key::kAlt1; scan <= pc_key::kAlt0; ++scan) keys += Ext(scan);
  // Help is opened twice, on the page the first script ends on and again at the end of the
  // document.
  std::vector<std::string> scripts = {keys, kF1 + "x", kEnd, kF1 + "x"};
  // Added only where printing is allowed, as P does nothing otherwise and the rest would be read
  // as ordinary reader keys. Enter without a name produces OUTFILE; the second job types OUT2.
  if (print) scripts.insert(scripts.end(), {"pfwy" + kEnter, "pfsnOUT2" + kEnter});
  return scripts;
}

TEST(DamagedImage, ReaderStaysInsideItsTables) {
  std::string lines10000;
  // 2000 lines of 5 bytes fill the 10000 byte text field exactly.
  for (int i = 0; i < 2000; ++i) lines10000 += "abcd\r";
  // 1 + 1 + 9998 bytes: the digits after the marker run to the last byte of the field, so a scan
  // that stops only at a non-digit would leave it.
  std::string digits = "1\x0F" + std::string(9998, '7');
  // docLength 10001 and FFFF both come down to docEnd 9999; 23 gives 22 and 5 gives 4. 10000 line
  // ends keep only 6998 lines, and docEnd then falls to 6998 as well.
  const std::vector<DamagedCase> cases = {
      {"docLength 0", "fTitle\rbody\r", 0, 0, 0, "", ""},
      {"docLength 1", "fTitle\rbody\r", 1, 0, 0, "", ""},
      {"docLength 10001", lines10000, 10001, 2000, 9999, "", "abcd"},
      {"docLength FFFF", lines10000, 0xFFFF, 2000, 9999, "", "abcd"},
      {"header without line end", "fTitle and no line end", 23, 0, 22, "Title and no line end", ""},
      {"more than 6998 lines", std::string(10000, '\r'), 10000, 6998, 6998, "", ""},
      {"marker digits to the end", digits, 10000, 1, 9999, "", "1"},
      {"marker digits past docLength", digits, 5, 1, 4, "", "1"},
      {"tabs to the end", "f\t\t\r" + std::string(9996, '\t'), 10000, 1, 9999, "", ""},
      {"title to the end", "f" + std::string(9999, 'x'), 10000, 0, 9999, std::string(79, 'x'), ""},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files exported by an earlier one cannot satisfy the checks
    // below.
    ScratchFolder folder;
    RunOptions options;
    options.platform.fileRoot = folder.Path();
    HeadlessReader r(DamagedImage(c.text, c.docLength), options);
    const ViewerState& s = r.View().state;
    EXPECT_EQ(s.lineCount, c.lineCount);
    EXPECT_EQ(s.docEnd, c.docEnd);
    // The sentinel must fit even in a full table: with 6998 lines it is entry 7000.
    EXPECT_EQ(s.lineStart[s.lineCount + 2], kLineTableSentinel);
    EXPECT_EQ(r.RowTrimmed(1), c.row1);
    EXPECT_EQ(r.RowTrimmed(2), c.row2);
    // Taken from the reader's own decision, so the export files must exist exactly when it allows
    // printing to a file.
    const bool print = r.View().globals.printToFileAllowed;
    for (const std::string& keys : EveryKey(print)) r.Keys(keys);
    // None of the scripts holds Esc, so a reader that has ended here stopped for another reason.
    ASSERT_FALSE(r.Ended());
    EXPECT_EQ(std::filesystem::exists(folder.Path("OUTFILE")), print);
    EXPECT_EQ(std::filesystem::exists(folder.Path("OUT2")), print);
    // s refers to the live state, so this reads it after all the scripts. A page is 23 rows, and
    // the bottom line may lie at most one page past the document's end or the first page: 46 for a
    // one-line document.
    EXPECT_LE(s.bottomLine, std::max<int>(s.lineCount, 23) + 23);
    r.Keys(kEsc);
    EXPECT_TRUE(r.Ended());
    EXPECT_EQ(r.ExitCode(), 0);
  }
}

// More than 6998 lines: the document ends with line 6998, for the page, Find and printing.
TEST(DamagedImage, LinesPast6998AreNotPartOfTheDocument) {
  std::string text;
  for (int i = 1; i <= 7100 && text.size() < 9990; ++i) text += i == 7000 ? "z\r" : "\r";
  // One more than the text size, because docEnd is docLength - 1 and the last byte is meant to
  // count.
  HeadlessReader r(DamagedImage(text, static_cast<std::uint16_t>(text.size() + 1)), RunOptions{});
  r.Keys(kEnd);
  EXPECT_EQ(r.View().state.bottomLine, 6998);
  EXPECT_EQ(r.RowText(25, 1, 7), " End   ");
  r.Keys("fz" + kEnter);
  EXPECT_EQ(r.View().state.bottomLine, 6998);  // not found: the page stays
}

}  // namespace
}  // namespace dv::test
