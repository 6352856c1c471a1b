// The 19 colour schemes: the table, and what the reader paints with each argument 0 .. 18.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "reader/colour_schemes.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// Attribute bytes as the screen holds them: background in the high four bits, foreground in the
// low four, so 0x1E is colour 14 on colour 1.
struct Expected {
  std::uint8_t normal, highlight, bar;
};

// normalAttr, highlightAttr, barAttr of schemes 0 .. 18.
constexpr std::array<Expected, 19> kTable = {{
    {0x07, 0x0E, 0x70}, {0x07, 0x0C, 0x80}, {0x07, 0x0C, 0x40}, {0x07, 0x0E, 0x80},
    {0x07, 0x0F, 0x1E}, {0x0F, 0x0E, 0x4F}, {0x02, 0x03, 0x80}, {0x0E, 0x0F, 0x1F},
    {0x03, 0x0F, 0x90}, {0x03, 0x0F, 0x30}, {0x1F, 0x1E, 0x90}, {0x1F, 0x1E, 0x70},
    {0x1F, 0x1E, 0x30}, {0x1E, 0x1F, 0x70}, {0x1A, 0x1F, 0x90}, {0x9F, 0x9E, 0x70},
    {0x5E, 0x5F, 0x40}, {0x8F, 0x8E, 0x70}, {0x6E, 0x6F, 0x40},
}};

TEST(ColourSchemes, TableMatchesEveryScheme) {
  for (int n = 0; n < 19; ++n) {
    SCOPED_TRACE(n);
    ReaderGlobals g;
    SetColourScheme(g, static_cast<std::uint8_t>(n));
    EXPECT_EQ(g.normalAttr, kTable[n].normal);
    EXPECT_EQ(g.highlightAttr, kTable[n].highlight);
    EXPECT_EQ(g.barAttr, kTable[n].bar);
  }
  // Numbers past the table do not fail: they get the colours of scheme 18, the last row of kTable.
  for (int n : {19, 200, 255}) {
    const ColourScheme s = SchemeFor(static_cast<std::uint8_t>(n));
    EXPECT_EQ(s.normalAttr, 0x6E) << n;
    EXPECT_EQ(s.highlightAttr, 0x6F) << n;
    EXPECT_EQ(s.barAttr, 0x40) << n;
  }
}

// The argument n paints the title bar, the text, the highlight and the status bar.
TEST(ColourSchemes, ArgumentPaintsPageAndBars) {
  for (int n = 0; n < 19; ++n) {
    SCOPED_TRACE(n);
    RunOptions options;
    options.arguments = {std::to_string(n)};
    // The literals are split because a hex escape would otherwise swallow the c, d and e that
    // follow. The codes 0x10 and 0x11 switch the highlight on and off and take no column, so "ab"
    // is in columns 1 and 2, "cd" in 3 and 4, and "ef" starts at 5.
    HeadlessReader r(Document().Header('f', "Title").Line("ab\x10" "cd\x11" "ef").Text(), options);
    ASSERT_FALSE(r.Ended());
    EXPECT_EQ(r.AttrAt(1, 1), kTable[n].bar);
    EXPECT_EQ(r.AttrAt(1, 2), kTable[n].normal);
    EXPECT_EQ(r.AttrAt(3, 2), kTable[n].highlight);
    EXPECT_EQ(r.AttrAt(5, 2), kTable[n].normal);
    // Row 10 lies below the one line of text, so this checks that the empty page is painted too.
    EXPECT_EQ(r.AttrAt(40, 10), kTable[n].normal);
    EXPECT_EQ(r.AttrAt(40, 25), kTable[n].bar);
  }
}

}  // namespace
}  // namespace dv::test
