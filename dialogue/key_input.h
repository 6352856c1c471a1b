// One key from the keyboard as the reader and its status-row dialogues read it.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

// One key: a character, or an extended key's scan code with extendedKey set.
std::uint8_t ReadKeyCode(Viewer& v);

}  // namespace dv
