// The status bar on row 25 and the flashed message.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/viewer_state.h"

namespace dv {

// Row 25: the status bar, and the prompts, fields and messages written over its start.
constexpr int kStatusRow = 25;
constexpr std::uint8_t kFlashAttr = 0xF0;
constexpr std::uint32_t kFlashMs = 2000;

void ShowStatusBar(Viewer& v);
void FlashMessage(Viewer& v, std::string_view message);

}  // namespace dv
