// The key loop and the six movements of the page.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

// Shows the position, reads one key and acts on it. Esc ends the program through ShutDown.
void KeyLoopStep(Viewer& v);
[[noreturn]] void RunKeyLoop(Viewer& v);

void LineDown(Viewer& v);
void LineUp(Viewer& v);
void PageDown(Viewer& v);
void PageUp(Viewer& v);
void GoHome(Viewer& v);
void GoEnd(Viewer& v);

// Back and Forward through the positions the page jumped away from; nothing without one.
void GoBack(Viewer& v);
void GoForward(Viewer& v);
// Asks the platform to send the whole screen to the terminal again.
void RepaintTerminal(Viewer& v);

}  // namespace dv
