// Frame bytes for an inline terminal: SGR colours from the PC palette, glyphs from code page
// 437, rows compared with what the terminal already shows.
#include "screen/platform/inline/frame_encoder.h"

#include <algorithm>

#include "screen/cp437.h"
#include "screen/pc_palette.h"

namespace dv {

namespace {

// Turns a screen frame into the escape sequences that bring the terminal from the last encoded
// frame to the new one. Encode picks the rows to send, Sgr and AppendGlyph supply their colours
// and characters, and the result is wrapped as one synchronized update. The shown members record
// what the terminal is taken to display, so the returned bytes must reach it complete and in
// order.
constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetAndClear = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kReset = "\x1b[0m";

// The sequence takes the row first, both counted from 1: column 5, row 3 gives "3;5H".
void AppendCursorMove(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

// SGR parameter of an ANSI colour index 0..15, as foreground (base 30) or background (base 40).
int AnsiParameter(int ansi, int base) { return ansi < 8 ? base + ansi : base + 60 + ansi - 8; }

bool IsBlank(std::uint8_t ch) { return ch == 0x00 || ch == ' ' || ch == 0xFF; }

// Whether the terminal shows the two cells alike: a blank's foreground colour does not show.
bool LookAlike(const ScreenCell& a, const ScreenCell& b) {
  if (a == b) return true;
  // The high four bits hold the background and bit 7, so blanks with 07h and 0Fh match, but 07h
  // and 17h do not.
  return IsBlank(a.ch) && IsBlank(b.ch) && (a.attr & 0xF0) == (b.attr & 0xF0);
}

bool RowDiffers(const ScreenBuffer& a, const ScreenBuffer& b, int row) {
  for (int c = 1; c <= kScreenColumns; ++c)
    if (!LookAlike(a.At(c, row), b.At(c, row))) return true;
  return false;
}

}  // namespace

ColourMode ColourModeFor(std::string_view term, std::string_view colorterm) {
  if (!colorterm.empty()) return ColourMode::Xterm256;
  if (term.find("256") != std::string_view::npos || term.find("direct") != std::string_view::npos)
    return ColourMode::Xterm256;
  return ColourMode::Ansi16;
}

// The leading 0 clears the previous attribute, blinking included. Attribute 9Eh in 256 colours
// gives foreground 227 with background 63 when backgrounds are bright, or background 19 plus ";5"
// for blinking when they are not.
std::string FrameEncoder::Sgr(std::uint8_t attr, bool brightBackground) const {
  const int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool blink = false;
  if (attr & 0x80) {
    if (brightBackground) {
      bg += 8;
    } else {
      blink = true;
    }
  }
  std::string out = "\x1b[0;";
  if (look_.colours == ColourMode::Xterm256) {
    out += "38;5;" + std::to_string(kPcPalette[fg].xterm256);
    out += ";48;5;" + std::to_string(kPcPalette[bg].xterm256);
  } else {
    out += std::to_string(AnsiParameter(kPcPalette[fg].ansi, 30));
    out += ';' + std::to_string(AnsiParameter(kPcPalette[bg].ansi, 40));
  }
  if (blink) out += ";5";
  out += 'm';
  return out;
}

// Puts out one character per cell, so columns stay aligned, and bytes such as 0Ah appear as glyphs
// instead of moving the cursor.
void FrameEncoder::AppendGlyph(std::string& out, std::uint8_t ch) const {
  if (look_.utf8) {
    AppendUtf8(out, Cp437ToUnicode(ch));
  } else {
    out.push_back(Cp437ToAscii(ch));
  }
}

std::string FrameEncoder::Encode(const FrameState& frame, int terminalColumns, int terminalRows) {
  const int columns = std::clamp(terminalColumns, 1, kScreenColumns);
  const int rows = std::clamp(terminalRows, 1, kScreenRows);
  // A new size or a new meaning of bit 7 makes the stored rows useless for comparison, even if the
  // cells are equal.
  const bool repaint = !shown_ || columns != shownColumns_ || rows != shownRows_ ||
                       frame.brightBackground != shownBright_;
  std::string body;
  for (int r = 1; r <= rows; ++r) {
    // shown_ may be dereferenced here because repaint is true while it is empty.
    if (!repaint && !RowDiffers(frame.screen, *shown_, r)) continue;
    AppendCursorMove(body, 1, r);
    int lastAttr = -1;
    for (int c = 1; c <= columns; ++c) {
      const ScreenCell& cell = frame.screen.At(c, r);
      // A blank needs only the background (and blinking) of the attribute in force.
      const bool sameLook = cell.attr == lastAttr ||
                            (IsBlank(cell.ch) && (cell.attr & 0xF0) == (lastAttr & 0xF0));
      // The test for -1 is needed on its own: -1 & 0xF0 is F0h, so a row starting with a blank of
      // attribute F0h would otherwise get no colours.
      if (lastAttr < 0 || !sameLook) {
        body += Sgr(cell.attr, frame.brightBackground);
        lastAttr = cell.attr;
      }
      AppendGlyph(body, cell.ch);
    }
  }
  const int cursorColumn = std::clamp(frame.cursorColumn, 1, columns);
  const int cursorRow = std::clamp(frame.cursorRow, 1, rows);
  const bool cursorSame = !repaint && cursorColumn == shownCursorColumn_ &&
                          cursorRow == shownCursorRow_ &&
                          frame.cursorVisible == shownCursorVisible_;
  // Returning without updating the state is fine, as what the terminal displays still looks the
  // same.
  if (body.empty() && cursorSame) return {};

  std::string out;
  out += kSyncBegin;
  // Colours are reset before the clear, since terminals may erase with the current background.
  if (repaint) out += kResetAndClear;
  out += kHideCursor;
  out += body;
  out += kReset;
  AppendCursorMove(out, cursorColumn, cursorRow);
  if (frame.cursorVisible) out += kShowCursor;
  out += kSyncEnd;

  // Stored after the comparisons above, which need the previous values.
  shown_ = frame.screen;
  shownBright_ = frame.brightBackground;
  shownColumns_ = columns;
  shownRows_ = rows;
  shownCursorColumn_ = cursorColumn;
  shownCursorRow_ = cursorRow;
  shownCursorVisible_ = frame.cursorVisible;
  return out;
}

}  // namespace dv
