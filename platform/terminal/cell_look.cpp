// Attribute bytes to terminal looks, from the palette table (screen/pc_palette.h).
#include "platform/terminal/cell_look.h"

#include <cstdlib>

#include "screen/pc_palette.h"

namespace dv {

namespace {

// The PC colour an ANSI colour 0..7 stands for.
int PcOfAnsi(int ansi) {
  for (int pc = 0; pc < 8; ++pc)
    if (kPcPalette[static_cast<std::size_t>(pc)].ansi == ansi) return pc;
  return 0;
}

// Distance in brightness and colour (luma and the two colour differences, the colour counted
// twice), so that a grey stays a grey rather than turning brown.
long Distance(std::uint32_t a, std::uint32_t b) {
  auto yuv = [](std::uint32_t rgb, long out[3]) {
    const long r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
    const long y = (299 * r + 587 * g + 114 * bl) / 1000;
    out[0] = y;
    out[1] = bl - y;
    out[2] = r - y;
  };
  long p[3], q[3];
  yuv(a, p);
  yuv(b, q);
  const long dy = p[0] - q[0], du = p[1] - q[1], dv = p[2] - q[2];
  return dy * dy + 2 * (du * du + dv * dv);
}

// The ANSI colour 0..7, other than `avoid`, nearest to the PC colour; of equals, the one
// furthest from `avoid`.
int NearestOther(int pc, int avoid) {
  const std::uint32_t want = kPcPalette[static_cast<std::size_t>(pc)].rgb;
  const std::uint32_t away = kPcPalette[static_cast<std::size_t>(PcOfAnsi(avoid))].rgb;
  int best = -1;
  long bestNear = 0;
  long bestFar = 0;
  for (int ansi = 0; ansi < 8; ++ansi) {
    if (ansi == avoid) continue;
    const std::uint32_t rgb = kPcPalette[static_cast<std::size_t>(PcOfAnsi(ansi))].rgb;
    const long near = Distance(want, rgb);
    const long far = Distance(away, rgb);
    if (best < 0 || near < bestNear || (near == bestNear && far > bestFar)) {
      best = ansi;
      bestNear = near;
      bestFar = far;
    }
  }
  return best;
}

// The monochrome display: 07 normal, 0F bright, 01 underline, 70 reverse, 00 and 77
// invisible, bit 7 blinking; always in the terminal's own colours. A bright black (08) shows
// bold, so that the dark grey text of a colour program does not vanish.
CellLook MonoLook(std::uint8_t attr) {
  CellLook look;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  const int fullFg = attr & 0x0F;
  if ((fullFg == 0 && bg == 0) || (fullFg == 7 && bg == 7)) {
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

CellLook EightColourLook(int fg, int bg, bool blink) {
  CellLook look;
  look.blink = blink;
  const int fgAnsi = kPcPalette[static_cast<std::size_t>(fg)].ansi;
  const int bgAnsi = kPcPalette[static_cast<std::size_t>(bg)].ansi;
  look.bold = fgAnsi >= 8;
  look.fg = fgAnsi & 7;
  look.bg = bgAnsi & 7;
  // Same PC colours are meant to hide the text; different ones that fold together are not.
  if (look.fg == look.bg && fg != bg) look.fg = NearestOther(fg, look.bg);
  if (bg >= 8) {
    // The bright half of the backgrounds: the colours swap places under reverse video, and
    // bold brightens what is then the background, so the cell stays apart from its dark twin.
    const int shownFg = look.fg;
    look.fg = look.bg;
    look.bg = shownFg;
    look.reverse = true;
    look.bold = true;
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
  if (mono || depth == ColourDepth::None) return MonoLook(attr);
  const int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool blink = false;
  if (attr & 0x80) {
    if (brightBackground) {
      bg += 8;
    } else {
      blink = true;
    }
  }
  if (depth == ColourDepth::Eight) return EightColourLook(fg, bg, blink);
  CellLook look;
  look.blink = blink;
  const PcColour& f = kPcPalette[static_cast<std::size_t>(fg)];
  const PcColour& b = kPcPalette[static_cast<std::size_t>(bg)];
  if (depth == ColourDepth::Rgb) {
    look.fg = RgbColourNumber(f.rgb);
    look.bg = RgbColourNumber(b.rgb);
    return look;
  }
  look.fg = depth == ColourDepth::Full256 ? f.xterm256 : f.ansi;
  look.bg = depth == ColourDepth::Full256 ? b.xterm256 : b.ansi;
  return look;
}

std::string EcmaColourParams(int base, int n) {
  if (IsRgbColour(n)) {
    const int rgb = n & 0xFFFFFF;
    return std::to_string(base + 8) + ";2;" + std::to_string(rgb >> 16) + ";" +
           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
  }
  if (n < 8) return std::to_string(base + n);
  if (n < 16) return std::to_string(base + 60 + n - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(n);
}

}  // namespace dv
