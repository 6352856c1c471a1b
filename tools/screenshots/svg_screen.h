// Renders one 80x25 screen as an SVG picture: a rectangle per run of one background colour,
// a text element per run of one text look, the cursor, and a title and description. Pure code.
#pragma once

#include <cstdint>
#include <string>

#include "screen/cells.h"

namespace dv::screenshots {

// A cell is 9 by 16 pixels, as in the VGA's 720x400 text mode; text stands on a baseline
// 12 pixels below the top of its row.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kBaseline = 12;
constexpr int kPictureWidth = kCellWidth * kScreenColumns;
constexpr int kPictureHeight = kCellHeight * kScreenRows;

// The screen as it was shown, with what the display needs to know to show its attributes.
struct ScreenPicture {
  ScreenBuffer screen;
  bool mono = false;              // a monochrome adapter: grey and white on black
  bool brightBackground = false;  // attribute bit 7 makes bright backgrounds, else blinking
  bool cursorVisible = false;
  int cursorColumn = 1;
  int cursorRow = 1;
  std::string title;
  std::string description;
};

// How an attribute looks in the picture: colours as 0xRRGGBB from the VGA palette.
struct CellColours {
  std::uint32_t fg = 0;
  std::uint32_t bg = 0;
  bool underline = false;
  bool bold = false;

  bool operator==(const CellColours&) const = default;
};

CellColours ColoursOf(std::uint8_t attr, bool mono, bool brightBackground);

std::string RenderSvg(const ScreenPicture& picture);

}  // namespace dv::screenshots
