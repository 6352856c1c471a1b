// The terminal platform: shows the 80x25 screen model on a real terminal through terminfo and reads
// the keyboard from it as PC key codes.
#pragma once

#include <memory>
#include <string>

#include "screen/platform.h"

namespace dv {

// Reads DOCVIEW_ADAPTER, NO_COLOR, DOCVIEW_PRINTER and DOCVIEW_BAUD. Returns nothing, with a one-line reason
// in error, when there is no terminal to run on. The terminal is given back when the platform
// is destroyed.
std::unique_ptr<Platform> CreateTerminalPlatform(std::string& error);

}  // namespace dv
