// Find and Repeat.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

// Acts on v.state.key: 'F' asks for a text and searches from the top, 'R' repeats after the last
// match.
void FindText(Viewer& v);
void HighlightMatch(Viewer& v, std::uint8_t matchAttr);

}  // namespace dv
