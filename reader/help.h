// The help window.
#pragma once

#include "viewer/viewer_state.h"

namespace dv {

void ShowHelp(Viewer& v);

}  // namespace dv
