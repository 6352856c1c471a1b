// The screen as plain text, for an output that cannot show cells: advert's final picture
// written to a file, or to a terminal that cannot place the cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screen/cells.h"

namespace dv {

// Rows 1 to the last one that is not blank (and at least rows 1 .. keepRows), each as the glyphs
// glyphOf gives its cells, without trailing blanks, in UTF-8 and ended by LF.
std::string ScreenText(const ScreenBuffer& screen,
                       const std::function<char32_t(std::uint8_t)>& glyphOf, int keepRows = 0);

}  // namespace dv
