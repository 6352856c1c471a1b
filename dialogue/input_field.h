// The one-line input field on the status row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace dv {

// Edits a text of at most maxLength characters in a field of maxLength cells from
// (fieldColumn, fieldRow). outcome := 1 for Enter, 0 for Esc; Esc gives back the offered text.
std::string EditField(Viewer& v, int fieldColumn, int fieldRow, std::string_view offeredText,
                      int maxLength, std::uint16_t& outcome);

}  // namespace dv
