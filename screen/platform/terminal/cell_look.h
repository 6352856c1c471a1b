// How one attribute byte looks on the terminal: colour numbers and text attributes, worked out
// from the adapter (mono or colour), the meaning of bit 7 and the terminal's colour depth.
#pragma once

#include <cstdint>

namespace dv {

enum class ColourDepth : std::uint8_t { None, Eight, Sixteen, Full256 };

// The terminal's depth from its number of colours (ncurses' COLORS).
ColourDepth DepthForColours(int colours);

struct CellLook {
  int fg = 7;  // terminal colour numbers; not used with ColourDepth::None
  int bg = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool blank = false;  // the character is not shown (invisible attribute)

  bool operator==(const CellLook&) const = default;
};

// mono: the attribute as a monochrome display shows it, in light grey on black. Otherwise the
// PC colours; with brightBackground bit 7 makes backgrounds 8..15, else it makes the cell blink.
// A terminal without colours shows every attribute the monochrome way.
CellLook LookOf(std::uint8_t attr, bool mono, bool brightBackground, ColourDepth depth);

}  // namespace dv
