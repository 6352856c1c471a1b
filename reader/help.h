// The help window.
#pragma once

#include "reader/viewer_state.h"

namespace dv {

void ShowHelp(Viewer& v);

}  // namespace dv
