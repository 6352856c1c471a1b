// Links in the text and jumps to the menu.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

bool HasMenu(const Viewer& v);
void GotoLineNumber(Viewer& v, DocPosition markerPos);
// Acts on v.state.key, a digit 1 .. 9.
void FollowLink(Viewer& v);
// 0 for Alt-0 (show the menu), 1 .. 9 for Alt-1 .. Alt-9.
void JumpToMenu(Viewer& v, std::uint8_t menuChoice);

}  // namespace dv
