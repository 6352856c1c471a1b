// The sixteen PC text colours as a terminal shows them: ANSI index, xterm-256 index, VGA RGB.
#pragma once

#include <array>
#include <cstdint>

namespace dv {

struct PcColour {
  std::uint8_t ansi;      // 0..15, for terminals with 8 or 16 colours
  std::uint8_t xterm256;  // fixed palette entry, independent of the user's theme
  std::uint32_t rgb;      // the VGA palette
};

constexpr std::array<PcColour, 16> kPcPalette = {{
    {0, 16, 0x000000},   // black
    {4, 19, 0x0000AA},   // blue
    {2, 34, 0x00AA00},   // green
    {6, 37, 0x00AAAA},   // cyan
    {1, 124, 0xAA0000},  // red
    {5, 127, 0xAA00AA},  // magenta
    {3, 130, 0xAA5500},  // brown
    {7, 248, 0xAAAAAA},  // light grey
    {8, 240, 0x555555},  // dark grey
    {12, 63, 0x5555FF},  // light blue
    {10, 83, 0x55FF55},  // light green
    {14, 87, 0x55FFFF},  // light cyan
    {9, 203, 0xFF5555},  // light red
    {13, 207, 0xFF55FF}, // light magenta
    {11, 227, 0xFFFF55}, // yellow
    {15, 231, 0xFFFFFF}, // white
}};

}  // namespace dv
