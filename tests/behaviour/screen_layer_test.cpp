// The screen layer headless: attributes, direct writes, fill strings, adapter selection and
// the blink / bright-background switch on each adapter.
#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"
#include "tests/support/headless_console.h"

namespace dv {
namespace {

struct Headless : HeadlessConsole {
  explicit Headless(AdapterKind adapter = AdapterKind::Vga)
      : HeadlessConsole(ForAdapter(adapter)) {}
};

TEST(ScreenLayer, AttrPutsTheBackgroundInTheHighNibbleWithNoRangeTest) {
  struct Case {
    std::uint8_t fg, bg, attr;
  };
  const Case cases[] = {
      {14, 1, 0x1E}, {0, 7, 0x70}, {0, 15, 0xF0}, {15, 0, 0x0F},
      {7, 8, 0x87},   // background 8..15 sets bit 7
      {1, 16, 0x01},  // a background above 15 loses its upper bits
      {17, 0, 0x11},  // a foreground above 15 merges into the background bits
  };
  // A uint8_t streams as a character, so the casts make a failure show numbers.
  for (const Case& c : cases)
    EXPECT_EQ(Attr(c.fg, c.bg), c.attr) << static_cast<int>(c.fg) << "," << static_cast<int>(c.bg);
}

TEST(ScreenLayer, CellOffsetFollowsTheRowsOf160Bytes) {
  Headless h;
  EXPECT_EQ(CellOffset(h.con, 1, 1), 0);
  EXPECT_EQ(CellOffset(h.con, 2, 1), 2);
  EXPECT_EQ(CellOffset(h.con, 1, 2), 160);
  // Two bytes a cell and 160 a row: 24 * 160 + 79 * 2 = 3998, the last cell of the screen.
  EXPECT_EQ(CellOffset(h.con, 80, 25), 3998);
}

TEST(ScreenLayer, FastWriteStoresCharactersAndAttributeRightwards) {
  Headless h;
  FastWrite(h.con, 10, 3, 0x1E, "abc");
  EXPECT_EQ(h.con.screen.At(10, 3), (ScreenCell{'a', 0x1E}));
  EXPECT_EQ(h.con.screen.At(12, 3), (ScreenCell{'c', 0x1E}));
  // The cells on both sides keep their start values, so the write neither spills nor clears.
  EXPECT_EQ(h.con.screen.At(13, 3), (ScreenCell{' ', 0x07}));
  EXPECT_EQ(h.con.screen.At(9, 3), (ScreenCell{' ', 0x07}));
}

TEST(ScreenLayer, FastWritePastColumn80RunsOnToTheNextRow) {
  Headless h;
  FastWrite(h.con, 80, 1, 0x70, "ab");
  EXPECT_EQ(h.con.screen.At(80, 1), (ScreenCell{'a', 0x70}));
  EXPECT_EQ(h.con.screen.At(1, 2), (ScreenCell{'b', 0x70}));
}

TEST(ScreenLayer, FastWriteOfEmptyTextChangesNothing) {
  Headless h;
  // The row is filled first in another attribute, so that a stray character or attribute from the
  // empty write would show.
  FastWrite(h.con, 1, 1, 0x1F, std::string(80, 'x'));
  const ScreenBuffer before = h.con.screen;
  FastWrite(h.con, 1, 1, 0x70, "");
  EXPECT_TRUE(h.con.screen.cells == before.cells);
}

TEST(ScreenLayer, FastWritePastTheLastCellStopsThere) {
  Headless h;
  // Copied before the write, so comparing whole buffers also proves that "cdef" did not wrap to
  // the top of the screen.
  ScreenBuffer expected = h.con.screen;
  FastWrite(h.con, 79, 25, 0x4F, "abcdef");
  expected.At(79, 25) = {'a', 0x4F};
  expected.At(80, 25) = {'b', 0x4F};
  EXPECT_TRUE(h.con.screen.cells == expected.cells);
}

TEST(ScreenLayer, FastWriteOnACgaWaitsForRetraceAndStillStores) {
  Headless h(AdapterKind::Cga);
  // Without the snow check this would only repeat the plain write, so the test stops here if it is
  // off.
  ASSERT_TRUE(h.con.layer.snowCheck);
  FastWrite(h.con, 1, 25, 0x07, "cga");
  EXPECT_EQ(h.con.screen.At(3, 25).ch, 'a');
}

TEST(ScreenLayer, MakeFillGivesCountCopies) {
  EXPECT_EQ(MakeFill(' ', 0), "");
  EXPECT_EQ(MakeFill('-', 3), "---");
  EXPECT_EQ(MakeFill(' ', 80), std::string(80, ' '));
  EXPECT_EQ(MakeFill('x', 255).size(), 255u);
}

TEST(ScreenLayer, AdapterSelectionAndTheBrightBackgroundSwitch) {
  struct Case {
    AdapterKind adapter;
    std::uint8_t adapterClass;
    std::uint16_t segment;
    bool snowCheck, egaVga, colour, brightSwitches;
  };
  const Case cases[] = {
      {AdapterKind::Mono, 1, 0xB000, false, false, false, false},
      {AdapterKind::Cga, 2, 0xB800, true, false, true, true},
      {AdapterKind::Ega, 3, 0xB800, false, true, true, true},
      {AdapterKind::Vga, 3, 0xB800, false, true, true, true},
  };
  for (const Case& c : cases) {
    // The kind is added because EGA and VGA share class 3 and would otherwise give the same trace.
    SCOPED_TRACE(static_cast<int>(c.adapterClass) * 10 + static_cast<int>(c.adapter));
    Headless h(c.adapter);
    EXPECT_EQ(h.con.layer.screenSegment, c.segment);
    EXPECT_EQ(h.con.layer.outputSegment, c.segment);
    EXPECT_EQ(h.con.layer.outputOffset, 0);
    EXPECT_EQ(h.con.layer.snowCheck, c.snowCheck);
    EXPECT_EQ(IsEgaVga(h.con), c.egaVga);
    EXPECT_EQ(IsColour(h.con), c.colour);
    EXPECT_EQ(VideoMode(h.con), c.adapter == AdapterKind::Mono ? 7 : 3);

    // The switch must start off, or the next check would prove nothing.
    ASSERT_FALSE(h.platform.Bios().BrightBackground());
    SetBrightBackground(h.con, c.adapterClass);
    EXPECT_EQ(h.platform.Bios().BrightBackground(), c.brightSwitches);
    RestoreBlink(h.con, c.adapterClass);
    EXPECT_FALSE(h.platform.Bios().BrightBackground());
  }
}

TEST(ScreenLayer, AnUnknownAdapterClassSwitchesNothing) {
  Headless h(AdapterKind::Vga);
  // The adapter is a VGA, whose own class 3 does switch, so it is the class passed in that
  // decides. Class 1 is the mono class; 0 and 4 lie outside 1..3.
  for (std::uint8_t adapterClass : {0, 1, 4}) {
    SetBrightBackground(h.con, adapterClass);
    EXPECT_FALSE(h.platform.Bios().BrightBackground()) << static_cast<int>(adapterClass);
  }
}

}  // namespace
}  // namespace dv
