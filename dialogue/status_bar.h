// The status bar on row 25 and the flashed message.
#pragma once

#include <cstdint>
#include <string_view>

#include "reader/viewer_state.h"

namespace dv {

constexpr std::uint8_t kFlashAttr = 0xF0;
constexpr std::uint32_t kFlashMs = 2000;

void ShowStatusBar(Viewer& v);
void FlashMessage(Viewer& v, std::string_view message);

}  // namespace dv
