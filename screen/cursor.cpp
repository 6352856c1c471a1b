// Cursor control over the console cursor and the BIOS cursor shape.
#include "screen/cursor.h"

#include "screen/screen_layer.h"

namespace dv {

void InitCursorLayer(Console& con) {
  con.normalCursorStart = con.layer.screenSegment == kMonoSegment ? 12 : 6;
}

void MoveCursor(Console& con, int column, int row) { SetConsoleCursor(con, column, row); }

std::uint8_t CursorColumn(const Console& con) { return ConsoleColumn(con); }
std::uint8_t CursorRow(const Console& con) { return ConsoleRow(con); }

void SetCursorShape(Console& con, std::uint8_t start, std::uint8_t end) {
  RegisterPack regs;
  regs.ax = 0x0100;
  regs.SetCh(start);
  regs.SetCl(end);
  CallInterrupt(con, 0x10, regs);
}

void CursorOn(Console& con) {
  SetCursorShape(con, con.normalCursorStart, con.layer.screenSegment == kMonoSegment ? 13 : 7);
}

// Start line 14 after end line 0: below the last scan line of either cell, so nothing shows.
void CursorOff(Console& con) { SetCursorShape(con, 14, 0); }

}  // namespace dv
