// Adapter detection, attributes and direct writes into the text screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace dv {

constexpr std::uint16_t kMonoSegment = 0xB000;
constexpr std::uint16_t kColourSegment = 0xB800;
constexpr std::uint16_t kCgaModePort = 0x3D8;
constexpr std::uint16_t kCgaStatusPort = 0x3DA;

constexpr std::uint8_t Attr(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

// The byte offset of a cell in video memory: rows of 160 bytes, from outputOffset.
std::uint16_t CellOffset(const Console& con, std::uint8_t column, std::uint8_t row);

// Stores the text's characters with the attribute into consecutive cells from (column, row),
// running on to the next row past column 80 and stopping at the last cell of the screen.
void FastWrite(Console& con, int column, int row, std::uint8_t attr, std::string_view text);

std::string MakeFill(char c, int count);

bool IsColour(const Console& con);
bool IsEgaVga(Console& con);
std::uint8_t VideoMode(Console& con);
void SelectAdapter(Console& con);
void InitScreenLayer(Console& con);

// adapterClass: 1 monochrome, 2 CGA, 3 EGA or VGA.
void SetBrightBackground(Console& con, std::uint8_t adapterClass);
void RestoreBlink(Console& con, std::uint8_t adapterClass);

}  // namespace dv
