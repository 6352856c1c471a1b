// Key codes, the key loop and the six movements of the page.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

// PC scan codes the reader and the input field act on.
constexpr std::uint8_t kScanF1 = 0x3B;
constexpr std::uint8_t kScanHome = 0x47;
constexpr std::uint8_t kScanUp = 0x48;
constexpr std::uint8_t kScanPgUp = 0x49;
constexpr std::uint8_t kScanLeft = 0x4B;
constexpr std::uint8_t kScanRight = 0x4D;
constexpr std::uint8_t kScanEnd = 0x4F;
constexpr std::uint8_t kScanDown = 0x50;
constexpr std::uint8_t kScanPgDn = 0x51;
constexpr std::uint8_t kScanIns = 0x52;
constexpr std::uint8_t kScanDel = 0x53;
constexpr std::uint8_t kKeyEsc = 27;
constexpr std::uint8_t kKeyEnter = 13;
constexpr std::uint8_t kKeyBackspace = 8;

// Shows the position, reads one key and acts on it. Esc ends the program through ShutDown.
void KeyLoopStep(Viewer& v);
[[noreturn]] void RunKeyLoop(Viewer& v);

void LineDown(Viewer& v);
void LineUp(Viewer& v);
void PageDown(Viewer& v);
void PageUp(Viewer& v);
void GoHome(Viewer& v);
void GoEnd(Viewer& v);

}  // namespace dv
