// The page view: rows 2 .. 24 of the screen, drawn from the document by line.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

void DrawRow(Viewer& v, std::uint8_t row);
void RedrawPage(Viewer& v);
void ScrollBody(Viewer& v, bool down);
void ShowPosition(Viewer& v);

}  // namespace dv
