// The page view: rows 2 .. 24 of the screen, drawn from the document by line.
#pragma once

#include <cstdint>

#include "viewer/page_body.h"
#include "viewer/viewer_state.h"

namespace dv {

// Which way the body's text moves in a one-row scroll.
enum class TextMoves : bool { Up, Down };

void DrawRow(Viewer& v, std::uint8_t row);
void RedrawPage(Viewer& v);
// Draws the page with line `top` on the body's top row, as every jump draws it.
void ShowPageFrom(Viewer& v, LineNumber top);
void ScrollBody(Viewer& v, TextMoves way);
void ShowPosition(Viewer& v);

}  // namespace dv
