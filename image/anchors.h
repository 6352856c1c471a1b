// Named anchors and the links that name them: each link gets the body line number of the line
// its anchor stands in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/converted_document.h"

namespace dv {

// Puts the target's line number after every named link's marker in doc.bytes (and doc.sourceLine)
// and adds an error for every unknown or twice given name, an anchor or a link in the header line,
// and a digit that would run on into a link's number.
void ResolveAnchors(ConvertedDocument& doc);

// "; did you mean 'help'?" with up to three of the names at most two edits away from name,
// nearest first; empty when there is none.
std::string NearNames(std::string_view name, const std::vector<std::string>& names);

}  // namespace dv
