// The key loop: read a key, upper-case it, and act on it by one of two tables.
#include "reader/key_loop.h"

#include <array>

#include "dialogue/key_input.h"
#include "dialogue/status_bar.h"
#include "reader/find.h"
#include "reader/help.h"
#include "reader/links.h"
#include "reader/page_view.h"
#include "reader/shutdown.h"

namespace dv {

namespace {

using KeyAction = void (*)(Viewer&);

struct KeyBinding {
  std::uint8_t code;  // upper-cased
  KeyAction action;
};

template <std::uint8_t N>
void MenuJump(Viewer& v) {
  JumpToMenu(v, N);
}

void Print(Viewer& v) {
  if (!(v.g.printToPrinterAllowed || v.g.printToFileAllowed)) return;
  v.printDocument(v);
  ShowStatusBar(v);
}

void Quit(Viewer& v) { ShutDown(v); }

// Extended keys (and the blank), by upper-cased scan code. Upper-casing folds 61h..7Ah onto
// 41h..5Ah, so Alt-1 (78h) arrives as 58h, the code of Shift-F5, and Ctrl-PgDn (76h) as 56h.
constexpr std::array<KeyBinding, 20> kExtendedKeys = {{
    {0x81, MenuJump<0>},  // Alt-0
    {0x58, MenuJump<1>},  // Alt-1, Shift-F5
    {0x59, MenuJump<2>},  // Alt-2, Shift-F6
    {0x5A, MenuJump<3>},  // Alt-3, Shift-F7
    {0x7B, MenuJump<4>},  // Alt-4
    {0x7C, MenuJump<5>},
    {0x7D, MenuJump<6>},
    {0x7E, MenuJump<7>},
    {0x7F, MenuJump<8>},
    {0x80, MenuJump<9>},  // Alt-9
    {0x3B, ShowHelp},     // F1
    {0x50, LineDown},     // Down, Alt-F9
    {0x20, LineDown},     // blank, Alt-D
    {0x48, LineUp},       // Up, Alt-F1
    {0x51, PageDown},     // PgDn, Alt-F10
    {0x49, PageUp},       // PgUp, Alt-F2
    {0x47, GoHome},       // Home, Ctrl-F10
    {0x84, GoHome},       // Ctrl-PgUp
    {0x56, GoEnd},        // Ctrl-PgDn, Shift-F3
    {0x4F, GoEnd},        // End
}};

// Ordinary characters, upper-cased. The digits 1 .. 9 follow links.
constexpr std::array<KeyBinding, 13> kCharacterKeys = {{
    {27, Quit},
    {'1', FollowLink},
    {'2', FollowLink},
    {'3', FollowLink},
    {'4', FollowLink},
    {'5', FollowLink},
    {'6', FollowLink},
    {'7', FollowLink},
    {'8', FollowLink},
    {'9', FollowLink},
    {'F', FindText},
    {'R', FindText},
    {'P', Print},
}};

template <std::size_t N>
KeyAction Lookup(const std::array<KeyBinding, N>& table, std::uint8_t code) {
  for (const KeyBinding& b : table)
    if (b.code == code) return b.action;
  return nullptr;
}

}  // namespace

void KeyLoopStep(Viewer& v) {
  ShowPosition(v);
  v.vs.key = UpperChar(ReadKeyCode(v));
  const KeyAction action = (v.g.extendedKey || v.vs.key == 32)
                               ? Lookup(kExtendedKeys, v.vs.key)
                               : Lookup(kCharacterKeys, v.vs.key);
  if (action != nullptr) action(v);
}

void RunKeyLoop(Viewer& v) {
  for (;;) KeyLoopStep(v);
}

void LineDown(Viewer& v) {
  ViewerState& s = v.vs;
  const std::uint16_t b = s.bottomLine;
  if (b >= s.lineCount) return;
  ScrollBody(v, false);
  s.drawPos = s.lineStart[b + 1];
  DrawRow(v, 24);
}

void LineUp(Viewer& v) {
  ViewerState& s = v.vs;
  const std::uint16_t b = s.bottomLine;
  if (b <= 23) return;
  ScrollBody(v, true);
  s.drawPos = s.lineStart[b - 23];
  s.bottomLine = static_cast<std::uint16_t>(b - 2);
  DrawRow(v, 2);
}

void PageDown(Viewer& v) {
  ViewerState& s = v.vs;
  const std::uint16_t b = s.bottomLine;
  if (b >= s.lineCount) return;
  if (b + 22 > s.lineCount) {
    s.bottomLine = static_cast<std::uint16_t>(s.lineCount - 23);
    s.drawPos = s.lineStart[s.lineCount - 22];
  } else {
    s.drawPos = s.lineStart[b];
    s.bottomLine = static_cast<std::uint16_t>(b - 1);
  }
  RedrawPage(v);
}

void PageUp(Viewer& v) {
  ViewerState& s = v.vs;
  const std::uint16_t b = s.bottomLine;
  if (b > 45) {
    s.bottomLine = static_cast<std::uint16_t>(b - 45);
    s.drawPos = s.lineStart[b - 44];
  } else {
    s.bottomLine = 0;
    s.drawPos = s.lineStart[1];
  }
  RedrawPage(v);
}

void GoHome(Viewer& v) {
  v.vs.drawPos = v.vs.lineStart[1];
  v.vs.bottomLine = 0;
  RedrawPage(v);
}

void GoEnd(Viewer& v) {
  ViewerState& s = v.vs;
  if (s.lineCount <= 23) return;
  s.bottomLine = static_cast<std::uint16_t>(s.lineCount - 23);
  s.drawPos = s.lineStart[s.lineCount - 22];
  RedrawPage(v);
}

}  // namespace dv
