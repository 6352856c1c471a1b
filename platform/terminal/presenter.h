// The presenter both programs share: lays the 80x25 screen out on a terminal of any size and
// gives the bytes that show it, on the alternate screen (docview) or in the terminal's own
// screen (advert), through the difference engine. It does no I/O: the platforms write.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/cells.h"
#include "screen/platform.h"
#include "platform/terminal/cell_look.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/terminal_caps.h"

namespace dv {

struct PresenterOptions {
  bool alternateScreen = true;  // docview: the alternate screen, body scrolls, title; advert: inline
  bool newlineReturns = false;  // the output settings turn LF into CR LF
  bool utf8 = true;
  bool monoOnly = false;  // refuse colours (NO_COLOR or the mono adapter)
  // Set by the presenter: outside UTF-8 the box lines keep their glyphs, for the terminal's
  // line-drawing set.
  bool lineDrawing = false;
};

// How the terminal's colours show the PC's: exact RGB, palette entries or none.
ColourDepth DepthOf(const TerminalCaps& caps);

// The DECSCUSR number of a PC cursor shape: block, underline, or the half block (shown steady).
int CursorStyleFor(std::uint8_t start, std::uint8_t end, bool mono);

// What the layout keeps from one frame to the next: the frame it last laid out, and the glyphs
// and looks worked out so far (for the adapter and depth they were worked out for).
struct LayoutMemory {
  Frame previous;
  bool previousKnown = false;
  std::array<char32_t, 256> glyphs{};
  std::array<bool, 256> glyphKnown{};
  std::array<CellLook, 256> looks{};  // as the terminal shows them: a hidden text is blanks
  std::array<bool, 256> hidden{};
  std::array<bool, 256> lookKnown{};
  bool utf8 = false, lineDrawing = false, mono = false, brightBackground = false, legible = false;
  std::uint8_t normal = 0;  // the body's normal attribute, where the looks keep text legible
  ColourDepth depth = ColourDepth::None;
};

// The 80x25 screen laid out on a terminal: centred on a larger one, rows 2..25 with the title
// as the window's on 24 rows; inline from the top-left corner, cut to the terminal. Into a
// frame of the last layout, whose storage it keeps where the size stays. With the memory of
// the last layout into the same frame, only the screen rows that changed are laid out again,
// and the frame carries which rows are as before and how the body moved.
void LayOutScreen(const Frame& frame, const PresenterOptions& options, ColourDepth depth,
                  int columns, int rows, TermFrame& into, LayoutMemory* memory = nullptr);

// Whether the frame is the picture docview ends on: every cell blank in one attribute, the
// cursor shown at the top left.
bool IsShutDownScreen(const Frame& frame);

// The notice shown on a terminal too small for the screen.
TermFrame TooSmallNotice(int columns, int rows);
bool TooSmallForScreen(int columns, int rows);

class Presenter {
 public:
  Presenter(TerminalCaps caps, PresenterOptions options);

  ColourDepth Depth() const { return depth_; }
  const PresenterOptions& Options() const { return options_; }
  const TerminalCaps& Caps() const { return encoder_.Caps(); }

  // Takes the terminal: alternate screen, modes (saved first), cursor hidden.
  std::string Start();
  // The bytes that show the frame on a terminal of the given size (and ring the bell when one
  // is pending). The last frame before Stop keeps the terminal's own cursor shape, which Stop
  // would put back at once; on an alternate screen it is not sent at all.
  // With a budget, only about that many bytes of it (see FrameEncoder::Encode); Complete()
  // says whether the whole frame went.
  std::string Show(const Frame& frame, int columns, int rows, bool last = false,
                   std::size_t budget = 0);
  bool Complete() const { return encoder_.Complete(); }
  void RingBell() { bellPending_ = true; }
  // The terminal must be drawn whole with the next frame.
  void Invalidate() { encoder_.Invalidate(); }
  // Gives the terminal back: pen, region, cursor and modes as they were, alternate screen left.
  std::string Stop();
  // What gives the terminal back from whatever state it is in, even in the middle of a frame
  // (a cancel first ends a sequence cut short), without changing the presenter: for a signal
  // handler, which can only write bytes prepared before.
  std::string LastResortStop() const;

 private:
  // Whether Stop leaves an alternate screen, which shows the user's screen again.
  bool LeavesAlternateScreen() const;

  FrameEncoder encoder_;
  TermFrame layout_;  // the last frame laid out, kept for its storage and its cells
  LayoutMemory memory_;  // of layout_
  PresenterOptions options_;
  ColourDepth depth_;
  bool bellPending_ = false;
  bool started_ = false;
  int rows_ = 0;  // the terminal's height at the last Show, drawn or not; 0 not known
};

}  // namespace dv
