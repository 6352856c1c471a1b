// Cursor control headless: the BIOS cursor shapes on each adapter and window-relative moves.
#include <gtest/gtest.h>

#include "screen/console.h"
#include "screen/cursor.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"
#include "tests/support/headless_console.h"

namespace dv {
namespace {

// The tests compare the console's own cursor position with the one the platform recorded.
struct Headless : HeadlessConsole {
  explicit Headless(AdapterKind adapter = AdapterKind::Vga)
      : HeadlessConsole(ForAdapter(adapter)) {}
  // Where the platform was told the cursor is, on the screen.
  std::pair<int, int> Shown() {
    // The wait is what makes the platform record a frame; without one, back() would read an older
    // frame or an empty list.
    WaitMs(con, 1);
    const Frame& f = platform.FramesAtWaits().back();
    return {f.cursorColumn, f.cursorRow};
  }
};

TEST(Cursor, ShapesOnEachAdapter) {
  struct Case {
    AdapterKind adapter;
    std::uint8_t start, end;
  };
  // Scan lines of the character cell, from 0: 12 and 13 are the last two of a 14-line cell, 6 and
  // 7 of an 8-line one.
  const Case cases[] = {{AdapterKind::Mono, 12, 13},
                        {AdapterKind::Cga, 6, 7},
                        {AdapterKind::Ega, 6, 7},
                        {AdapterKind::Vga, 6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    Headless h(c.adapter);
    const PcBios& bios = h.platform.Bios();
    CursorOff(h.con);
    EXPECT_EQ(bios.CursorStart(), 14);
    EXPECT_EQ(bios.CursorEnd(), 0);
    EXPECT_FALSE(bios.CursorVisible());
    CursorOn(h.con);
    EXPECT_EQ(bios.CursorStart(), c.start);
    EXPECT_EQ(bios.CursorEnd(), c.end);
    EXPECT_TRUE(bios.CursorVisible());
  }
}

TEST(Cursor, HiddenCursorIsShownHidden) {
  Headless h;
  CursorOff(h.con);
  // Called only for its wait, so that a frame with the new state exists.
  h.Shown();
  EXPECT_FALSE(h.platform.FramesAtWaits().back().cursorVisible);
  CursorOn(h.con);
  h.Shown();
  EXPECT_TRUE(h.platform.FramesAtWaits().back().cursorVisible);
}

TEST(Cursor, MovesOutsideTheScreenAreIgnored) {
  Headless h;
  MoveCursor(h.con, 76, 25);
  EXPECT_EQ(CursorColumn(h.con), 76);
  EXPECT_EQ(CursorRow(h.con), 25);
  // Each pair breaks one limit: column 81, row 26, column 0 or row 0, on 80 by 25 cells counted
  // from 1.
  for (auto [c, r] : {std::pair{81, 1}, {1, 26}, {0, 1}, {1, 0}}) {
    MoveCursor(h.con, c, r);
    EXPECT_EQ(CursorColumn(h.con), 76) << c << "," << r;
    EXPECT_EQ(CursorRow(h.con), 25) << c << "," << r;
  }
  EXPECT_EQ(h.Shown(), std::make_pair(76, 25));
}

TEST(Cursor, PositionsInsideTheScrollingWindowAreWindowRelative) {
  Headless h;
  // Screen rows 2 to 24 make 23 window rows, so window row r shows at screen row r + 1: row 23 at
  // 24.
  SetTextWindow(h.con, 1, 2, 80, 24);
  MoveCursor(h.con, 1, 1);
  EXPECT_EQ(CursorColumn(h.con), 1);
  EXPECT_EQ(CursorRow(h.con), 1);
  EXPECT_EQ(h.Shown(), std::make_pair(1, 2));
  MoveCursor(h.con, 80, 23);
  EXPECT_EQ(h.Shown(), std::make_pair(80, 24));
  MoveCursor(h.con, 1, 24);  // screen row 25 lies outside the window
  // The refused move changes neither value, though column 1 alone would be valid.
  EXPECT_EQ(CursorColumn(h.con), 80);
  EXPECT_EQ(CursorRow(h.con), 23);
}

}  // namespace
}  // namespace dv
