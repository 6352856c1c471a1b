// Placeholder until links and menus are built.
#include "reader/links.h"

namespace dv {

bool HasMenu(const Viewer& v) { return v.g.menuCount > 0; }
void GotoLineNumber(Viewer&, std::uint16_t) {}
void FollowLink(Viewer&) {}
void JumpToMenu(Viewer&, std::uint8_t) {}

}  // namespace dv
