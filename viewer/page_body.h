// Where the page's body lies on the screen: the document's lines on rows 2 .. 24, one on each
// row, between the title bar on row 1 and the status bar on row 25.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

constexpr std::uint8_t kBodyTopRow = 2;
constexpr std::uint8_t kBodyBottomRow = 24;
constexpr LineNumber kBodyLines = kBodyBottomRow - kBodyTopRow + 1;
// A page down or up keeps one line of the page it leaves.
constexpr LineNumber kPageStep = kBodyLines - 1;

// The line on the body's top row. Every page drawn counts kBodyLines rows, so bottomLine is at
// least kBodyLines once a page is shown; line 1 stands in for anything less.
inline LineNumber TopLine(const ViewerState& s) {
  return s.bottomLine >= kBodyLines ? s.bottomLine - (kBodyLines - 1) : 1;
}

}  // namespace dv
