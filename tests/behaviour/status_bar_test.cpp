// Row 25: the key summary, the print entry, the position indicator and the flashed message.
#include "dialogue/status_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

constexpr std::uint8_t kBar = 0x4E;  // a bar colour of the image's own, not a default

RunOptions BarColour() {
  RunOptions options;
  options.image.barAttr = kBar;
  return options;
}

// Columns 1 .. 79 as ShowStatusBar writes them.
std::string StatusText(bool print) {
  return std::string(8, ' ') + (print ? "<P>rint, " : "         ") +
         "<F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit L:  ";
}

// Row 25 once the key loop has shown the position.
std::string ShownRow(bool print, const std::string& indicator, const std::string& number) {
  std::string row = StatusText(print) + " ";
  row.replace(0, 7, indicator);
  row.replace(75, 4, number);
  return row;
}

struct LayoutCase {
  const char* name;
  char header;  // 0: no header line
  bool print;
  int lines;
  std::string keys;
  const char* indicator;
  const char* number;
};

const std::vector<LayoutCase> kLayouts = {
    {"no header, ten lines", 0, false, 10, "", " End   ", "  23"},
    {"header #", '#', false, 30, "", " More..", "  23"},
    {"header p", 'p', true, 30, "", " More..", "  23"},
    {"header f", 'f', true, 30, "", " More..", "  23"},
    {"capital P is no header", 'P', false, 30, "", " More..", "  23"},
    {"capital F is no header", 'F', false, 30, "", " More..", "  23"},
    {"last line on the bottom row", 'f', true, 30, kEnd, " End   ", "  30"},
    {"three digits", 0, false, 200, kPgDn + kPgDn + kPgDn + kPgDn + kPgDn, " More..", " 133"},
    {"four digits", 0, false, 1100, kEnd, " End   ", "1100"},
};

TEST(StatusBar, LayoutOfRow25) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    Document d;
    d.Lines(c.lines, "x");
    if (c.header != 0) d.Header(c.header, "Title");
    HeadlessReader r(d.Text(), BarColour());
    r.Keys(c.keys);
    EXPECT_EQ(r.RowText(25), ShownRow(c.print, c.indicator, c.number));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(r.AttrAt(col, 25), kBar) << "column " << col;
  }
}

// ShowStatusBar writes columns 1 .. 79 and leaves column 80 and the drawing colour alone.
TEST(StatusBar, ShowStatusBarWritesTheKeySummaryOnly) {
  HeadlessReader r(Document().Header('p', "T").Lines(30).Text(), BarColour());
  r.Keys("");
  for (int col = 1; col <= 80; ++col) r.Con().screen.At(col, 25) = ScreenCell{'#', 0x07};
  const std::uint8_t drawing = r.Con().currentAttr;
  ShowStatusBar(r.View());
  EXPECT_EQ(r.RowText(25, 1, 79), StatusText(true));
  for (int col = 1; col <= 79; ++col) EXPECT_EQ(r.AttrAt(col, 25), kBar) << "column " << col;
  EXPECT_EQ(r.CharAt(80, 25), '#');
  EXPECT_EQ(r.AttrAt(80, 25), 0x07);
  EXPECT_EQ(r.Con().currentAttr, drawing);
}

// A search that finds nothing flashes "    NOT FOUND  " and one blank over columns 1 .. 16
// for the two seconds; the rest of the row keeps the status text and the number. Then the key
// summary is whole again and the next key's position indicator completes the row.
TEST(StatusBar, FlashShowsTheMessageForTwoSecondsThenTheKeySummary) {
  HeadlessReader r(Document().Lines(30).Text(), BarColour());
  r.Keys("");
  const std::string before = r.RowText(25);
  r.Keys("Fnowhere" + kEnter);

  const std::vector<std::uint32_t>& waits = r.Platform().Waits();
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0], 2000u);
  const ScreenBuffer& shown = r.Platform().FramesAtWaits()[0].screen;
  std::string flashed;
  for (int col = 1; col <= 80; ++col) flashed.push_back(static_cast<char>(shown.At(col, 25).ch));
  EXPECT_EQ(flashed, "    NOT FOUND   " + before.substr(16));
  for (int col = 1; col <= 80; ++col)
    EXPECT_EQ(shown.At(col, 25).attr, col <= 16 ? 0xF0 : kBar) << "column " << col;
  EXPECT_EQ(r.RowText(25), before);
}

// Between the flash and the next key: the key summary without the indicator. Keys typed during
// the flash stay for the key loop.
TEST(StatusBar, FlashLeavesTheKeySummaryAndTypedKeys) {
  HeadlessReader r(Document().Lines(30).Text(), BarColour());
  r.Keys("");
  const std::string before = r.RowText(25);
  r.Platform().AddKeys(Ext(0x1B));  // Alt-], which does nothing
  FlashMessage(r.View(), "Invalid line number");
  EXPECT_EQ(r.Platform().KeysLeft(), 2u);
  EXPECT_EQ(r.RowText(25, 1, 79), StatusText(false));
  for (int col = 1; col <= 79; ++col) EXPECT_EQ(r.AttrAt(col, 25), kBar) << "column " << col;
  r.Keys("");
  EXPECT_EQ(r.Platform().KeysLeft(), 0u);
  EXPECT_EQ(r.RowText(25), before);
}

}  // namespace
}  // namespace dv::test
