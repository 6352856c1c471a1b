// Reader shutdown: the screen given back at Esc.
#pragma once

#include "viewer/viewer_state.h"

namespace dv {

// Blinking restored, the screen cleared in the attribute found at start, the cursor shown at
// the top left; ends the program with exit code 0.
[[noreturn]] void ShutDown(Viewer& v);

}  // namespace dv
