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
#include "screen/pc_keys.h"

namespace dv {

namespace {

// A jump moves the page somewhere else in one step; the key loop records where it came from.
enum class Move : bool { InPlace, Jump };

struct KeyBinding {
  std::uint8_t code;  // upper-cased
  ViewerAction action;
  Move move = Move::InPlace;
};

// The code a key arrives with after the key loop's upper-casing (UpperChar, here at compile time).
constexpr std::uint8_t Folded(int code) {
  return static_cast<std::uint8_t>((code >= 'a' && code <= 'z') ? code - 32 : code);
}
static_assert(Folded(pc_key::kAlt1) == pc_key::kShiftF1 + 4, "Alt-1 arrives as Shift-F5");
static_assert(Folded(pc_key::kCtrlPgDn) == pc_key::kShiftF1 + 2, "Ctrl-PgDn arrives as Shift-F3");

template <std::uint8_t N>
void MenuJump(Viewer& v) {
  JumpToMenu(v, N);
}

void Print(Viewer& v) {
  if (!(v.globals.printToPrinterAllowed || v.globals.printToFileAllowed)) return;
  v.printDocument(v);
  ShowStatusBar(v);
}

void Quit(Viewer& v) { ShutDown(v); }

constexpr Move kJump = Move::Jump;

// Extended keys (and the blank), by upper-cased scan code. Upper-casing folds 61h..7Ah onto
// 41h..5Ah, so Alt-1 arrives as Shift-F5, Alt-F1 as Up, Ctrl-F10 as Home and Ctrl-PgDn as Shift-F3.
constexpr std::array<KeyBinding, 22> kExtendedKeys = {{
    {pc_key::kAlt0, MenuJump<0>, kJump},
    {Folded(pc_key::kAlt1 + 0), MenuJump<1>, kJump},  // Alt-1, Shift-F5
    {Folded(pc_key::kAlt1 + 1), MenuJump<2>, kJump},  // Alt-2, Shift-F6
    {Folded(pc_key::kAlt1 + 2), MenuJump<3>, kJump},  // Alt-3, Shift-F7
    {Folded(pc_key::kAlt1 + 3), MenuJump<4>, kJump},
    {Folded(pc_key::kAlt1 + 4), MenuJump<5>, kJump},
    {Folded(pc_key::kAlt1 + 5), MenuJump<6>, kJump},
    {Folded(pc_key::kAlt1 + 6), MenuJump<7>, kJump},
    {Folded(pc_key::kAlt1 + 7), MenuJump<8>, kJump},
    {Folded(pc_key::kAlt1 + 8), MenuJump<9>, kJump},  // Alt-9
    {pc_key::kF1, ShowHelp},
    {pc_key::kDown, LineDown},  // Down, Alt-F9
    {' ', LineDown},            // blank, Alt-D
    {pc_key::kUp, LineUp},      // Up, Alt-F1
    {pc_key::kPgDn, PageDown},  // PgDn, Alt-F10
    {pc_key::kPgUp, PageUp},    // PgUp, Alt-F2
    {pc_key::kHome, GoHome, kJump},  // Home, Ctrl-F10
    {pc_key::kCtrlPgUp, GoHome, kJump},
    {Folded(pc_key::kCtrlPgDn), GoEnd, kJump},  // Ctrl-PgDn, Shift-F3
    {pc_key::kEnd, GoEnd, kJump},               // End, Alt-F8
    {pc_key::kAltLeft, GoBack},
    {pc_key::kAltRight, GoForward},
}};

// Ordinary characters, upper-cased. The digits 1 .. 9 follow links.
constexpr std::array<KeyBinding, 15> kCharacterKeys = {{
    {pc_key::kEsc, Quit},
    {'1', FollowLink, kJump},
    {'2', FollowLink, kJump},
    {'3', FollowLink, kJump},
    {'4', FollowLink, kJump},
    {'5', FollowLink, kJump},
    {'6', FollowLink, kJump},
    {'7', FollowLink, kJump},
    {'8', FollowLink, kJump},
    {'9', FollowLink, kJump},
    {'F', FindText, kJump},
    {'R', FindText, kJump},
    {'P', Print},
    {pc_key::kBackspace, GoBack},
    {pc_key::kCtrlL, RepaintTerminal},
}};

template <std::size_t N>
const KeyBinding* Lookup(const std::array<KeyBinding, N>& table, std::uint8_t code) {
  for (const KeyBinding& b : table)
    if (b.code == code) return &b;
  return nullptr;
}

}  // namespace

void KeyLoopStep(Viewer& v) {
  ShowPosition(v);
  v.state.key = UpperChar(ReadKeyCode(v));
  const KeyBinding* binding = (v.globals.extendedKey || v.state.key == ' ')
                                  ? Lookup(kExtendedKeys, v.state.key)
                                  : Lookup(kCharacterKeys, v.state.key);
  if (binding == nullptr) return;
  const LineNumber from = TopLine(v.state);
  binding->action(v);
  // A jump that left the page where it was (a failed search, Home on the first page) is no step
  // to go back over.
  if (binding->move == Move::Jump && TopLine(v.state) != from) v.state.history.RecordJump(from);
}

void RunKeyLoop(Viewer& v) {
  for (;;) KeyLoopStep(v);
}

void LineDown(Viewer& v) {
  ViewerState& s = v.state;
  const LineNumber b = s.bottomLine;
  if (b >= s.lineCount) return;
  ScrollBody(v, TextMoves::Up);
  s.drawPos = s.lineStart[b + 1];
  DrawRow(v, kBodyBottomRow);
}

void LineUp(Viewer& v) {
  ViewerState& s = v.state;
  const LineNumber b = s.bottomLine;
  if (b <= kBodyLines) return;
  ScrollBody(v, TextMoves::Down);
  // The line above the top one comes in on the top row; drawing it counts on to the new bottom
  // line, b - 1.
  s.drawPos = s.lineStart[b - kBodyLines];
  s.bottomLine = b - 2;
  DrawRow(v, kBodyTopRow);
}

// The bottom line comes to the top, or the last page shows when that would pass the end.
void PageDown(Viewer& v) {
  const ViewerState& s = v.state;
  const LineNumber b = s.bottomLine;
  if (b >= s.lineCount) return;
  ShowPageFrom(v, b + kPageStep > s.lineCount ? s.lineCount - kPageStep : b);
}

// The top line moves a page step up, to line 1 at most.
void PageUp(Viewer& v) {
  const LineNumber top = TopLine(v.state);
  ShowPageFrom(v, top > kPageStep + 1 ? top - kPageStep : 1);
}

void GoHome(Viewer& v) { ShowPageFrom(v, 1); }

// The last page: the one whose bottom row shows the last line.
void GoEnd(Viewer& v) {
  const ViewerState& s = v.state;
  if (s.lineCount <= kBodyLines) return;
  ShowPageFrom(v, s.lineCount - kPageStep);
}

void GoBack(Viewer& v) {
  if (const auto t = v.state.history.Back(TopLine(v.state))) ShowPageFrom(v, *t);
}

void GoForward(Viewer& v) {
  if (const auto t = v.state.history.Forward(TopLine(v.state))) ShowPageFrom(v, *t);
}

void RepaintTerminal(Viewer& v) { v.con.platform.RequestFullRepaint(); }

}  // namespace dv
