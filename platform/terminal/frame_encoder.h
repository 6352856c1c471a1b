// The difference engine between what the terminal shows and the next frame: a model of the
// terminal (cells, cursor, pen, scroll region, cursor look, title) and the bytes that bring it
// to a new frame. It does no I/O; the platforms write what it gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/terminal/cell_look.h"
#include "platform/terminal/terminal_caps.h"

namespace dv {

// One character cell of the terminal.
struct TermCell {
  char32_t glyph = U' ';  // always printable and one column wide
  CellLook look;

  bool operator==(const TermCell&) const = default;
};

// The whole terminal as it should look, 0-based positions.
struct TermFrame {
  int columns = 0;
  int rows = 0;
  std::vector<TermCell> cells;  // row-major, columns x rows
  int cursorColumn = 0;
  int cursorRow = 0;
  bool cursorVisible = false;
  // A hidden cursor on a terminal that cannot hide it (no civis) waits at the cursor's cell
  // rather than wherever the last write left it.
  bool parkHiddenCursor = false;
  int cursorStyle = 0;  // DECSCUSR number where the terminal has it; 0 its own default
  // Terminal rows of a body that may move as a whole (a scroll); scrollTop < 0 for none.
  int scrollTop = -1;
  int scrollBottom = -1;
  std::string title;  // for the window title where the terminal has one; empty: leave it
  // The cells that may change from one frame to the next (the screen laid out on a larger
  // terminal); every cell outside is a blank in the terminal's default colours that stays
  // so while the size stays. areaColumns 0: the whole frame.
  int areaLeft = 0;
  int areaTop = 0;
  int areaColumns = 0;
  int areaRows = 0;
  // What the frame's maker knows of how it differs from the frame before it (without them every
  // row of the area is compared): per row, whether it is as it was (rowsAsBefore; empty: not
  // known), and the rows the body moved up (bodyMoved, < 0 down) with, per row, whether it is
  // the row bodyMoved rows below it was before (rowsMoved).
  std::vector<char> rowsAsBefore;
  bool noHiddenText = false;  // the maker shows hidden text as blanks itself: no cell is blank
  std::vector<char> rowsMoved;
  int bodyMoved = 0;

  TermCell& At(int column, int row) { return cells[static_cast<std::size_t>(row * columns + column)]; }
  const TermCell& At(int column, int row) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
  // A frame of blank cells in the terminal's default colours.
  static TermFrame Blank(int columns, int rows);
};

// A rectangle of cells: columns left..right-1, rows top..bottom-1.
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CellRect&) const = default;
};

// The frame's area of change, within the frame.
CellRect AreaOf(const TermFrame& frame);

// Whether the terminal shows the two cells alike (a blank's foreground does not show).
bool ShowAlike(const TermCell& a, const TermCell& b);

class FrameEncoder {
 public:
  // newlineReturns: the terminal's output settings turn LF into CR LF. clearWhole: a frame that
  // is nearly all one blank may clear the whole terminal first (not for a picture drawn in the
  // terminal's own screen, where that would flicker).
  FrameEncoder(TerminalCaps caps, bool utf8, bool newlineReturns, bool clearWhole = true);

  // The bytes that turn what the terminal shows into the frame; the model then shows it. With a
  // budget (for a slow line), rows are sent only while the bytes are within it: the scroll
  // and the first row always, the rest with later calls (Complete() says whether all went).
  std::string Encode(const TermFrame& frame, std::size_t budget = 0);
  bool Complete() const { return complete_; }
  // Forgets what the terminal shows: the next frame clears it and draws everything.
  void Invalidate();
  // Puts the pen, the scroll region and the cursor's look and visibility back to the terminal's
  // defaults (for leaving or suspending); the cells stay as they are. resetPen false: what
  // follows restores the colours itself. presentRows: the terminal's height now, where it is
  // known (it may differ from the last frame's).
  std::string Leave(bool resetPen = true, int presentRows = 0);
  // What Leave would send from any state the terminal may be in, changing nothing here: for a
  // program that must give the terminal back from a signal handler, perhaps in the middle of a
  // frame. The pen, the region and the cursor's visibility are reset whatever the model says.
  std::string LastResortLeave() const;

  const TerminalCaps& Caps() const { return caps_; }
  // Whether box lines are drawn through the terminal's line-drawing set (outside UTF-8, where
  // the terminal has one).
  bool DrawsLines() const;
  const TermFrame& Shown() const { return shown_; }

 private:
  void Paint(const TermFrame& frame, std::string& out);
  // The rows of a frame sent within the budget, those the next key keeps on the screen first.
  void PaintWithin(const TermFrame& frame, const CellRect& area, std::string& out);
  // Whether erasing the terminal in the blank's colour and drawing the rest costs fewer bytes
  // than the difference, counted over the area.
  bool ClearIsCheaper(const TermFrame& frame, const CellRect& area, const TermCell& blank,
                      bool hinted) const;
  // Whether the frame's hints about the frame before hold for what the terminal shows.
  bool Hinted(const TermFrame& frame, const CellRect& area) const;
  void ClearAll(const TermCell& blank, std::string& out);
  TermCell CommonBlank(const TermFrame& frame) const;
  // Rows the body moves up (< 0: down) where the scroll costs fewer bytes than the rows it
  // keeps; 0 none.
  int FindScroll(const TermFrame& frame, const CellRect& area, bool hinted);
  int ScrollCost(const TermFrame& frame, const CellRect& area, int k) const;
  // Whether the scroll by k and the rows then drawn cost fewer bytes than the rows drawn in
  // place, counted over the columns.
  bool ScrollIsCheaper(const TermFrame& frame, const CellRect& columns, int k) const;
  void ScrollBody(int top, int bottom, int k, std::string& out);
  std::string WholeScreenRegion(int rows) const;  // the reset of the scroll region
  void DrawRow(const TermFrame& frame, int row, const CellRect& area, std::string& out);
  // The cells from column c on (before end) that DrawRow would send as their glyphs alone, with
  // no move, pen change or erase, sent so; the column after them.
  int PutRun(const TermFrame& frame, int row, int c, int end, std::string& out);
  // Cells the row's first change follows that are in the pen and already right: written out
  // after a return to the row's start where that is cheaper than a move to the change.
  void StartRow(const TermFrame& frame, int row, int column, std::string& out);
  bool RowStartsInPen(const TermFrame& frame, int row, const CellRect& area) const;
  void MoveTo(int column, int row, std::string& out);
  std::string CheapestMove(int column, int row) const;  // kept in moves_
  std::string WorkOutMove(int column, int row) const;
  void SetPen(const CellLook& want, std::string& out);
  // The bytes that give the cursor back the terminal's own shape.
  std::string StyleReset() const;
  // The whole sequence that sets one colour, and its parameters within a combined SGR.
  std::string ColourSequence(bool foreground, int n) const;
  std::string EcmaColour(int base, int n) const;
  void PutGlyph(char32_t glyph, std::string& out);
  bool CanErase(const TermCell& blank) const;
  TermCell EraseCell() const;
  void ShiftRows(int top, int bottom, int k);  // k > 0: up

  std::uint64_t ShownRowHash(int row, const CellRect& area);
  // The fewest bytes any move to the right on a row takes.
  std::size_t ShortestMove() const;
  // A capability of caps_ with its parameters, expanded once and kept.
  const std::string& Expand(Cap cap, int p1 = 0, int p2 = 0) const;

  struct ExpansionKey {
    Cap cap;
    int p1, p2;
    bool operator==(const ExpansionKey&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const {
      return static_cast<std::size_t>((k.first * 0x9E3779B97F4A7C15ull) ^ k.second);
    }
  };
  // The moves and pen changes worked out so far, by what they depend on; a table that grows
  // past this starts again.
  static constexpr std::size_t kMaxKeptSequences = 4096;
  mutable std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::string, PairHash> moves_;
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::string, PairHash> penChanges_;
  struct ExpansionHash {
    std::size_t operator()(const ExpansionKey& k) const {
      return static_cast<std::size_t>(k.cap) << 32 ^ static_cast<std::size_t>(k.p1) << 16 ^
             static_cast<std::size_t>(k.p2);
    }
  };

  TerminalCaps caps_;
  mutable std::unordered_map<ExpansionKey, std::string, ExpansionHash> expansions_;
  mutable std::size_t shortestMove_ = 0;  // 0: not worked out yet
  bool utf8_;
  bool newlineReturns_;
  bool clearWhole_;
  TermFrame shown_;  // what the terminal shows now, by the bytes sent so far
  TermFrame visibleCopy_;  // a frame with hidden text as the terminal shows it
  std::vector<std::uint64_t> shownHash_;  // per row of shown_, while shownHashKnown_
  std::vector<char> shownHashKnown_;
  std::vector<char> marginsUnknown_;  // per row: cells outside the area may not be blank
  CellRect hashedArea_;  // the columns shownHash_ covers
  CellRect paintedArea_;
  CellRect paintingArea_;  // the cells the frame being painted is compared over  // the area of the last frame painted; the whole frame after a clear
  bool paintWhole_ = true;  // the next frame is compared cell by cell over the whole terminal
  bool shownIsLastFrame_ = false;  // the terminal shows the last frame given, whole
  std::size_t budget_ = 0;  // of the frame being encoded; 0 none
  bool complete_ = true;
  // Scratch of FindScroll and Paint, kept so that a frame allocates nothing.
  std::vector<std::uint64_t> wantHash_, bodyHash_;
  std::vector<int> rowCost_;
  std::vector<char> alike_, drawn_;
  std::vector<int> later_;
  bool known_ = false;
  int cursorColumn_ = -1;  // -1: not known
  int cursorRow_ = -1;
  CellLook pen_;
  bool penKnown_ = false;
  int regionTop_ = -1;  // -1: the whole screen
  int regionBottom_ = -1;
  int visible_ = -1;  // -1 not known, 0 hidden, 1 shown
  int style_ = 0;
  std::string title_;
  bool titlePushed_ = false;
  std::array<char, 128> acs_{};  // by VT100 line-drawing name: the character to send; 0 none
  bool acsOn_ = false;           // the terminal is in its line-drawing set
  bool acsEnabled_ = false;      // enacs has been sent
};

}  // namespace dv
