// Adapter detection, the blink/bright-background switch and FastWrite into the screen cells.
#include "screen/screen_layer.h"

namespace dv {

// Each cell takes two bytes, so with outputOffset 0 the cell at column 1, row 2 is at 160 and the
// one at column 80, row 25 at 3998.
std::uint16_t CellOffset(const Console& con, std::uint8_t column, std::uint8_t row) {
  return static_cast<std::uint16_t>(CellIndex(column, row) * 2 + con.layer.outputOffset);
}

namespace {

// Waits for a moment when a store does not disturb a CGA display: a vertical retrace, or the
// start of the next horizontal retrace.
void WaitForRetrace(Console& con) {
  std::uint8_t status = PortIn(con, kCgaStatusPort);
  // Bit 3 reports a vertical retrace, long enough to store at once.
  if (status & 0x08) return;
  // Bit 0 already set means a horizontal retrace is under way and may be nearly over, so it is
  // waited out and the store gets the whole of the next one.
  while (status & 0x01) {
    status = PortIn(con, kCgaStatusPort);
    if (status & 0x08) return;
  }
  while (!(status & 0x01)) status = PortIn(con, kCgaStatusPort);
}

}  // namespace

void FastWrite(Console& con, int column, int row, std::uint8_t attr, std::string_view text) {
  if (text.size() > kMaxString) text = text.substr(0, kMaxString);
  if (text.empty() || column < 1 || row < 1 || column > kScreenColumns || row > kScreenRows)
    return;
  int index = CellIndex(column, row);
  for (unsigned char c : text) {
    // The PC would store past the last cell; here a write stops at the end of the screen.
    if (index >= kScreenCells) break;
    // The wait is repeated for every cell, because one horizontal retrace is too short for a whole
    // string.
    if (con.layer.snowCheck) WaitForRetrace(con);
    con.screen.cells[index] = {c, attr};
    ++index;
  }
}

std::string MakeFill(char c, int count) {
  if (count <= 0) return {};
  if (count > static_cast<int>(kMaxString)) count = static_cast<int>(kMaxString);
  return std::string(static_cast<std::size_t>(count), c);
}

bool IsColour(const Console& con) { return con.layer.screenSegment == kColourSegment; }

// Three BIOS probes, any of which settles the answer. The first two succeed when AL returns the
// number of the function called, as a BIOS lacking it leaves AL otherwise.
bool IsEgaVga(Console& con) {
  RegisterPack regs;
  regs.ax = 0x1C00;
  regs.cx = 0x0007;
  CallInterrupt(con, 0x10, regs);
  if (regs.Al() == 0x1C) return true;

  regs = RegisterPack{};
  regs.ax = 0x1200;
  regs.SetBl(0x32);
  CallInterrupt(con, 0x10, regs);
  if (regs.Al() == 0x12) return true;

  regs = RegisterPack{};
  regs.SetAh(0x12);
  regs.SetBl(0x10);
  // CX is preset to a value that an EGA BIOS replaces with its switch settings; if it comes back
  // unchanged, nothing answered.
  regs.cx = 0xFFFF;
  CallInterrupt(con, 0x10, regs);
  return regs.cx != 0xFFFF;
}

std::uint8_t VideoMode(Console& con) {
  RegisterPack regs;
  regs.ax = 0x0F00;
  CallInterrupt(con, 0x10, regs);
  return regs.Al();
}

void SelectAdapter(Console& con) {
  // Mode 7 is the monochrome text mode; its memory needs no retrace wait, so the EGA/VGA probes
  // are skipped.
  if (VideoMode(con) == 7) {
    con.layer.screenSegment = kMonoSegment;
    con.layer.snowCheck = false;
  } else {
    con.layer.screenSegment = kColourSegment;
    con.layer.snowCheck = !IsEgaVga(con);
  }
  con.layer.outputSegment = con.layer.screenSegment;
  con.layer.outputOffset = 0;
}

void InitScreenLayer(Console& con) { SelectAdapter(con); }

// The CGA values 0x09 here and 0x29 in RestoreBlink differ only in bit 5, which makes attribute
// bit 7 blink instead of brightening the background. Other adapter classes are left alone.
void SetBrightBackground(Console& con, std::uint8_t adapterClass) {
  if (adapterClass == 2) {
    PortOut(con, kCgaModePort, 0x09);
  } else if (adapterClass == 3) {
    RegisterPack regs;
    regs.ax = 0x1003;
    regs.SetBl(0x00);
    CallInterrupt(con, 0x10, regs);
  }
}

void RestoreBlink(Console& con, std::uint8_t adapterClass) {
  if (adapterClass == 2) {
    PortOut(con, kCgaModePort, 0x29);
  } else if (adapterClass == 3) {
    RegisterPack regs;
    regs.ax = 0x1003;
    regs.SetBl(0x01);
    CallInterrupt(con, 0x10, regs);
  }
}

}  // namespace dv
