// How one attribute byte looks on the terminal: colour numbers and text attributes, worked out
// from the adapter (mono or colour), the meaning of bit 7 and the terminal's colour depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace dv {

// Rgb: the terminal takes exact RGB values.
enum class ColourDepth : std::uint8_t { None, Eight, Sixteen, Full256, Rgb };

// The terminal's depth from its number of colours (terminfo's colors).
ColourDepth DepthForColours(int colours);

// A colour number that stands for the terminal's own default colour.
constexpr int kDefaultColour = -1;

// Colour numbers from kRgbColour up are RGB values (kRgbColour | 0xRRGGBB), below it palette
// entries.
constexpr int kRgbColour = 1 << 24;
constexpr int RgbColourNumber(std::uint32_t rgb) { return kRgbColour | static_cast<int>(rgb & 0xFFFFFF); }
constexpr bool IsRgbColour(int n) { return n >= kRgbColour; }

// The ECMA-48 SGR parameters that choose colour n, base 30 for the foreground and 40 for the
// background: 3x/4x, 9x/10x, 38;5;n/48;5;n, and for an RGB value 38;2;R;G;B/48;2;R;G;B.
std::string EcmaColourParams(int base, int n);

struct CellLook {
  int fg = kDefaultColour;  // terminal colour numbers, or the terminal's default
  int bg = kDefaultColour;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool blank = false;  // the character is not shown (invisible attribute)

  // The flags compare as one block: the difference engine compares thousands of looks a frame.
  bool operator==(const CellLook& o) const {
    return fg == o.fg && bg == o.bg && std::memcmp(&bold, &o.bold, kFlagBytes) == 0;
  }
  static constexpr std::size_t kFlagBytes = 5;  // bold to blank, one byte each
};
static_assert(offsetof(CellLook, blank) - offsetof(CellLook, bold) == CellLook::kFlagBytes - 1 &&
                  sizeof(bool) == 1,
              "the flags of a look lie side by side");

// mono: the attribute as a monochrome display shows it, in the terminal's default colours.
// Otherwise the PC colours; with brightBackground bit 7 makes backgrounds 8..15, else it makes
// the cell blink. A terminal without colours shows every attribute the monochrome way. On eight
// colours no text disappears: a foreground that folds onto its background takes the nearest
// other colour, and a bright background shows as reverse video.
CellLook LookOf(std::uint8_t attr, bool mono, bool brightBackground, ColourDepth depth);

}  // namespace dv
