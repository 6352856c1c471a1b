// Turns the 80x25 screen model into the bytes that show it on a terminal from its top-left
// corner: the first frame clears the terminal, later frames send only the rows that changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/cells.h"

namespace dv {

enum class ColourMode {
  Xterm256,  // the fixed xterm-256 palette entries, the same whatever the user's theme
  Ansi16,    // the sixteen ANSI colours
};

// 256 colours where the terminal says it has them (TERM naming 256 or direct colour, or
// COLORTERM set), the ANSI colours otherwise.
ColourMode ColourModeFor(std::string_view term, std::string_view colorterm);

struct TerminalLook {
  ColourMode colours = ColourMode::Xterm256;
  bool utf8 = true;  // glyphs as UTF-8; otherwise their ASCII stand-ins
};

// What one frame shows.
struct FrameState {
  const ScreenBuffer& screen;
  int cursorColumn;  // absolute, 1-based
  int cursorRow;
  bool cursorVisible;
  bool brightBackground;  // attribute bit 7 selects backgrounds 8..15 instead of blinking
};

class FrameEncoder {
 public:
  explicit FrameEncoder(TerminalLook look) : look_(look) {}

  // The bytes of the next frame for a terminal of the given size (cells beyond it are left
  // out), wrapped in synchronized output; empty when the terminal already shows it all. The
  // encoder then takes the frame as shown.
  std::string Encode(const FrameState& frame, int terminalColumns, int terminalRows);

  // Forgets what the terminal shows, so the next frame clears it and repaints every row.
  void Invalidate() { shown_.reset(); }

  // The SGR sequence for an attribute byte.
  std::string Sgr(std::uint8_t attr, bool brightBackground) const;
  // The bytes of a cell's glyph: UTF-8 or an ASCII stand-in, never a control byte.
  void AppendGlyph(std::string& out, std::uint8_t ch) const;

 private:
  TerminalLook look_;
  std::optional<ScreenBuffer> shown_;
  bool shownBright_ = false;
  int shownColumns_ = 0;
  int shownRows_ = 0;
  int shownCursorColumn_ = 0;
  int shownCursorRow_ = 0;
  bool shownCursorVisible_ = true;
};

}  // namespace dv
