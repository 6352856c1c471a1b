// Attribute bytes to terminal looks, from the palette table (screen/pc_palette.h).
#include "screen/platform/terminal/cell_look.h"

#include "screen/pc_palette.h"

namespace dv {

namespace {

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;

// The terminal's number for a PC colour; bold is set when an 8-colour terminal can show the
// bright half of the palette only as bold.
int TerminalColour(int pc, ColourDepth depth, bool* bold) {
  const PcColour& c = kPcPalette[static_cast<std::size_t>(pc & 0x0F)];
  switch (depth) {
    case ColourDepth::Full256:
      return c.xterm256;
    case ColourDepth::Sixteen:
      return c.ansi;
    case ColourDepth::Eight:
    case ColourDepth::None:
      break;
  }
  if (bold != nullptr && c.ansi >= 8) *bold = true;
  return c.ansi & 7;
}

// The monochrome display: 07 normal, 0F bright, 01 underline, 70 reverse, 00 and 77
// invisible, bit 7 blinking.
CellLook MonoLook(std::uint8_t attr, ColourDepth depth) {
  CellLook look;
  look.fg = TerminalColour(kLightGrey, depth, nullptr);
  look.bg = TerminalColour(kBlack, depth, nullptr);
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  if (fg == bg && (fg == 0 || fg == 7)) {
    look.blank = true;
    return look;
  }
  look.bold = (attr & 0x08) != 0;
  if (bg == 7 && fg == 0) {
    look.reverse = true;
  } else {
    look.underline = fg == 1;
  }
  return look;
}

}  // namespace

ColourDepth DepthForColours(int colours) {
  if (colours >= 256) return ColourDepth::Full256;
  if (colours >= 16) return ColourDepth::Sixteen;
  if (colours >= 8) return ColourDepth::Eight;
  return ColourDepth::None;
}

CellLook LookOf(std::uint8_t attr, bool mono, bool brightBackground, ColourDepth depth) {
  if (mono || depth == ColourDepth::None) return MonoLook(attr, depth);
  CellLook look;
  const int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  if (attr & 0x80) {
    if (brightBackground) {
      bg += 8;
    } else {
      look.blink = true;
    }
  }
  look.fg = TerminalColour(fg, depth, &look.bold);
  look.bg = TerminalColour(bg, depth, nullptr);
  return look;
}

}  // namespace dv
