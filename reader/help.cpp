// Placeholder until the help window is built.
#include "reader/help.h"

namespace dv {

void ShowHelp(Viewer&) {}

}  // namespace dv
