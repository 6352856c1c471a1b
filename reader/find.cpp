// Placeholder until Find and Repeat are built.
#include "reader/find.h"

namespace dv {

void FindText(Viewer&) {}
void HighlightMatch(Viewer&, std::uint8_t) {}

}  // namespace dv
