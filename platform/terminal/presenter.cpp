// The presenter: layout of the screen on the terminal, the modes the programs set, and the
// frames through the difference engine.
#include "platform/terminal/presenter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "screen/cp437.h"
#include "platform/terminal/terminal_text.h"

namespace dv {

namespace {

// Alternate scroll (the wheel sends arrow keys on the alternate screen, the mouse is not
// captured), and Esc as the prefix of Alt and Meta keys; saved first and restored after.
constexpr const char* kSaveModes = "\x1b[?1007;1036;1039s";
constexpr const char* kModesOn = "\x1b[?1007;1036;1039h";
constexpr const char* kRestoreModes = "\x1b[?1007;1036;1039r";

constexpr int kMinRows = kScreenRows - 1;

// The attribute the reader's body rows (2..24) show most: its normal text.
std::uint8_t CommonestBodyAttribute(const Frame& frame) {
  std::array<std::uint16_t, 256> counts{};
  for (int r = 2; r < kScreenRows; ++r) {
    const ScreenCell* cell = &frame.screen.At(1, r);
    for (int c = 0; c < kScreenColumns; ++c) ++counts[cell[c].attr];
  }
  return static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

}  // namespace

ColourDepth DepthOf(const TerminalCaps& caps) {
  return caps.RgbColours() ? ColourDepth::Rgb : DepthForColours(caps.colours);
}

int CursorStyleFor(std::uint8_t start, std::uint8_t end, bool mono) {
  const int height = mono ? 14 : 8;
  constexpr int kBlinkingBlock = 1;
  constexpr int kBlinkingUnderline = 3;
  constexpr int kSteadyBlock = 2;
  if (start <= 1) return kBlinkingBlock;
  if (start >= height - 3 || end - start <= 2) return kBlinkingUnderline;
  return kSteadyBlock;
}

bool IsShutDownScreen(const Frame& frame) {
  if (!frame.cursorVisible || frame.cursorColumn != 1 || frame.cursorRow != 1) return false;
  const std::uint8_t attr = frame.screen.At(1, 1).attr;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) {
      const ScreenCell cell = frame.screen.At(c, r);
      if ((cell.ch != ' ' && cell.ch != 0) || cell.attr != attr) return false;
    }
  return true;
}

bool TooSmallForScreen(int columns, int rows) { return columns < kScreenColumns || rows < kMinRows; }

TermFrame TooSmallNotice(int columns, int rows) {
  TermFrame f = TermFrame::Blank(std::max(columns, 1), std::max(rows, 1));
  const std::string notice = "docview needs a terminal of at least 80x24; this one is " +
                             std::to_string(columns) + "x" + std::to_string(rows) +
                             ". Esc ends docview.";
  const std::vector<std::string> lines = WrapWords(notice, f.columns);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < f.rows; ++i)
    for (std::size_t c = 0; c < lines[i].size() && static_cast<int>(c) < f.columns; ++c)
      f.At(static_cast<int>(c), static_cast<int>(i)).glyph = static_cast<unsigned char>(lines[i][c]);
  return f;
}

namespace {

bool SameRow(const ScreenBuffer& a, int rowA, const ScreenBuffer& b, int rowB) {
  return std::memcmp(&a.At(1, rowA), &b.At(1, rowB), sizeof(ScreenCell) * kScreenColumns) == 0;
}

std::uint64_t ScreenRowHash(const ScreenBuffer& s, int row) {
  std::uint64_t h = 1469598103934665603ull;
  const ScreenCell* cell = &s.At(1, row);
  for (int c = 0; c < kScreenColumns; ++c, ++cell)
    h = (h ^ (static_cast<std::uint64_t>(cell->ch) << 8 | cell->attr)) * 1099511628211ull;
  return h;
}

// The rows screen rows first..last moved up from `before` to `now` (< 0 down), by the most
// rows that match; 0 where no move keeps more rows than none. everyRowKept: the move keeps
// every row it can (a line move found row against row).
int BodyMove(const ScreenBuffer& before, const ScreenBuffer& now, int first, int last,
             bool& everyRowKept) {
  const int n = last - first + 1;
  everyRowKept = false;
  // A line move keeps all rows but the one it brings in, and no other move can keep more: it is
  // tried first, row against row, before any row is hashed. It wins over staying where two
  // rows or more differ in place, which the first two such rows tell.
  int differing = 0;
  for (int r = first; r <= last && differing < 2; ++r) differing += !SameRow(now, r, before, r);
  if (differing == 0) return 0;
  for (int s : {1, -1}) {
    bool all = true;
    for (int r = std::max(first, first - s); r <= std::min(last, last - s) && all; ++r)
      all = SameRow(now, r, before, r + s);
    if (all && differing >= 2) {
      everyRowKept = true;
      return s;
    }
  }
  std::array<std::uint64_t, kScreenRows> was{}, is{};
  for (int i = 0; i < n; ++i) {
    was[static_cast<std::size_t>(i)] = ScreenRowHash(before, first + i);
    is[static_cast<std::size_t>(i)] = ScreenRowHash(now, first + i);
  }
  auto matches = [&](int k) {
    int m = 0;
    for (int i = std::max(0, -k); i < n && i + k < n; ++i)
      if (is[static_cast<std::size_t>(i)] == was[static_cast<std::size_t>(i + k)]) ++m;
    return m;
  };
  int best = 0, bestMatches = matches(0);
  for (int k = 1; k < n; ++k) {
    for (int s : {k, -k}) {
      const int m = matches(s);
      if (m > bestMatches) best = s, bestMatches = m;
    }
  }
  return best;
}

// The layout into f with what m remembers; remember: m is the memory of the last layout into
// f, and keeps this one.
void LayOut(const Frame& frame, const PresenterOptions& options, ColourDepth depth, int columns,
            int rows, TermFrame& f, LayoutMemory& m, bool remember) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const ColourDepth shown = options.monoOnly ? ColourDepth::None : depth;
  int firstRow = 1;  // the screen row on the terminal's top
  int left = 0;
  int top = 0;
  if (options.alternateScreen) {
    if (rows < kScreenRows) firstRow = 2;
    left = std::max(0, (columns - kScreenColumns) / 2);
    top = std::max(0, (rows - kScreenRows) / 2);
  }
  const int shownColumns = std::min(kScreenColumns, columns - left);
  const int shownRows = std::min(kScreenRows - firstRow + 1, rows - top);
  // Without colours the reader's screen is kept legible where the monochrome display would not
  // be: a bar (rows 1 and 25) in an invisible attribute shows in reverse video, and text in an
  // attribute that looks like the body's normal text but is another (a highlight, a link's
  // digit) is told apart by underline.
  const bool legible = options.alternateScreen && (frame.mono || shown == ColourDepth::None);
  const std::uint8_t normal = legible ? CommonestBodyAttribute(frame) : 0;
  const CellLook normalLook = LookOf(normal, frame.mono, frame.brightBackground, shown);
  // The looks and glyphs worked out before hold while the adapter, the depth and the body's
  // normal attribute do; where the looks change, every row is laid out again.
  if (m.utf8 != options.utf8 || m.lineDrawing != options.lineDrawing) m.glyphKnown.fill(false);
  const bool looksHold = m.mono == frame.mono && m.brightBackground == frame.brightBackground &&
                         m.depth == shown && m.legible == legible && m.normal == normal;
  if (!looksHold) m.lookKnown.fill(false);
  m.utf8 = options.utf8;
  m.lineDrawing = options.lineDrawing;
  m.mono = frame.mono;
  m.brightBackground = frame.brightBackground;
  m.depth = shown;
  m.legible = legible;
  m.normal = normal;
  // The last layout stays where the size and the area do (the cells outside the area are
  // blanks no frame writes): only the screen rows that changed are laid out again.
  const bool sameArea = f.columns == columns && f.rows == rows && f.areaLeft == left &&
                        f.areaTop == top && f.areaColumns == shownColumns &&
                        f.areaRows == shownRows && f.cells.size() == static_cast<std::size_t>(columns * rows);
  const bool keep = sameArea && m.previousKnown && remember && looksHold;
  if (!sameArea) f = TermFrame::Blank(columns, rows);
  f.areaLeft = left;
  f.areaTop = top;
  f.areaColumns = shownColumns;
  f.areaRows = shownRows;
  f.scrollTop = f.scrollBottom = -1;
  f.parkHiddenCursor = false;
  f.noHiddenText = true;  // hidden text is laid out as blanks below
  f.rowsAsBefore.assign(keep ? static_cast<std::size_t>(rows) : 0, 1);
  f.rowsMoved.assign(keep ? static_cast<std::size_t>(rows) : 0, 0);
  f.bodyMoved = 0;
  const int bodyFirst = 2, bodyLast = kScreenRows - 1;  // the screen rows of the body
  if (keep && options.alternateScreen) {
    bool everyRowKept = false;
    const int k = BodyMove(m.previous.screen, frame.screen, bodyFirst, bodyLast, everyRowKept);
    f.bodyMoved = k;
    for (int r = bodyFirst; r <= bodyLast && k != 0; ++r) {
      const int tr = top + r - firstRow;
      if (tr < 0 || tr >= rows || r + k < bodyFirst || r + k > bodyLast) continue;
      f.rowsMoved[static_cast<std::size_t>(tr)] =
          everyRowKept || SameRow(frame.screen, r, m.previous.screen, r + k);
    }
  }
  // A row that moved with the body is the row it was: copied, in the order that reads every
  // row before it is written.
  auto copyMoved = [&](int tr) {
    if (!f.rowsMoved[static_cast<std::size_t>(tr)]) return;
    const TermCell* from = &f.At(left, tr + f.bodyMoved);
    std::copy(from, from + shownColumns, &f.At(left, tr));
  };
  if (f.bodyMoved > 0) {
    for (int tr = 0; tr < rows; ++tr) copyMoved(tr);
  } else if (f.bodyMoved < 0) {
    for (int tr = rows - 1; tr >= 0; --tr) copyMoved(tr);
  }
  CellLook barReverse;
  barReverse.reverse = true;
  for (int r = firstRow; r < firstRow + shownRows; ++r) {
    const int tr = top + r - firstRow;
    if (keep && SameRow(frame.screen, r, m.previous.screen, r)) continue;
    if (keep) f.rowsAsBefore[static_cast<std::size_t>(tr)] = 0;
    if (keep && f.rowsMoved[static_cast<std::size_t>(tr)]) continue;
    const ScreenCell* from = &frame.screen.At(1, r);  // a screen row's cells lie side by side
    TermCell* to = &f.At(left, tr);
    const bool bar = legible && (r == 1 || r == kScreenRows);
    for (int c = 0; c < shownColumns; ++c) {
      const ScreenCell cell = from[c];
      if (!m.lookKnown[cell.attr]) {
        CellLook look = LookOf(cell.attr, frame.mono, frame.brightBackground, shown);
        if (legible && cell.attr != normal && !look.blank && look == normalLook)
          look.underline = !look.underline;
        m.hidden[cell.attr] = look.blank;
        look.blank = false;
        m.looks[cell.attr] = look;
        m.lookKnown[cell.attr] = true;
      }
      if (!m.glyphKnown[cell.ch]) {
        const char32_t unicode = Cp437ToUnicode(cell.ch);
        m.glyphs[cell.ch] = !options.utf8 && options.lineDrawing && AcsCharFor(unicode) != 0
                                ? unicode
                                : CellGlyph(cell.ch, options.utf8);
        m.glyphKnown[cell.ch] = true;
      }
      if (bar && m.hidden[cell.attr]) {
        to[c].look = barReverse;
        to[c].glyph = m.glyphs[cell.ch];
        continue;
      }
      to[c].look = m.looks[cell.attr];
      to[c].glyph = m.hidden[cell.attr] ? U' ' : m.glyphs[cell.ch];
    }
  }
  f.cursorVisible = frame.cursorVisible && frame.cursorRow >= firstRow;
  f.cursorColumn = std::clamp(left + frame.cursorColumn - 1, 0, f.columns - 1);
  f.cursorRow = std::clamp(top + frame.cursorRow - firstRow, 0, f.rows - 1);
  f.cursorStyle = CursorStyleFor(frame.cursorStart, frame.cursorEnd, frame.mono);
  if (options.alternateScreen && !f.cursorVisible) {
    // Where the cursor cannot be hidden it waits in the bottom-right corner, out of the text.
    f.parkHiddenCursor = true;
    f.cursorColumn = f.columns - 1;
    f.cursorRow = f.rows - 1;
  }
  if (options.alternateScreen) {
    f.scrollTop = top + 2 - firstRow;
    f.scrollBottom = top + kScreenRows - 1 - firstRow;
    if (firstRow == 2 && !(keep && SameRow(frame.screen, 1, m.previous.screen, 1))) {
      // Row 1 is not on the terminal: its text goes to the window's title.
      std::u32string title;
      for (int c = 1; c <= kScreenColumns; ++c)
        title.push_back(CellGlyph(frame.screen.At(c, 1).ch, options.utf8));
      while (!title.empty() && title.back() == U' ') title.pop_back();
      std::size_t lead = 0;
      while (lead < title.size() && title[lead] == U' ') ++lead;
      f.title.clear();
      for (std::size_t i = lead; i < title.size(); ++i) AppendUtf8(f.title, title[i]);
    }
  } else {
    f.title.clear();
  }
  if (remember) {
    m.previous = frame;
    m.previousKnown = true;
  }
}

}  // namespace

void LayOutScreen(const Frame& frame, const PresenterOptions& options, ColourDepth depth,
                  int columns, int rows, TermFrame& f, LayoutMemory* memory) {
  if (memory != nullptr) {
    LayOut(frame, options, depth, columns, rows, f, *memory, true);
    return;
  }
  // A layout without memory works everything out anew, in a memory of its own: made only here,
  // since clearing its 10 KB costs more than the rest of a line move's layout.
  LayoutMemory scratch;
  LayOut(frame, options, depth, columns, rows, f, scratch, false);
}

Presenter::Presenter(TerminalCaps caps, PresenterOptions options)
    : encoder_(std::move(caps), options.utf8, options.newlineReturns, options.alternateScreen),
      options_(options),
      depth_(DepthOf(encoder_.Caps())) {
  options_.lineDrawing = !options_.utf8 && encoder_.DrawsLines();
}

std::string Presenter::Start() {
  std::string out;
  if (options_.alternateScreen) {
    out += Caps()[Cap::Smcup];
    if (Caps().xtermModes) {
      out += kSaveModes;
      out += kModesOn;
    }
  }
  started_ = true;
  encoder_.Invalidate();
  return out;
}

std::string Presenter::Show(const Frame& frame, int columns, int rows, bool last,
                            std::size_t budget) {
  std::string out;
  rows_ = rows;
  if (last && LeavesAlternateScreen()) {
    // Leaving the alternate screen brings the user's screen back at once: the last frame would
    // never be seen. Only the shutdown's blank screen is sent, as a clear in the terminal's own
    // colours with the cursor at the top left, for a terminal that ignores the switch (tmux's
    // alternate-screen off, xterm's titeInhibit) and would otherwise keep the last page.
    if (IsShutDownScreen(frame))
      out = (Caps().ecmaSgr ? "\x1b[m" : Caps()[Cap::Sgr0]) + Caps()[Cap::Clear];
  } else if (options_.alternateScreen && TooSmallForScreen(columns, rows)) {
    out = encoder_.Encode(TooSmallNotice(columns, rows));
    memory_.previousKnown = false;
  } else {
    LayOutScreen(frame, options_, depth_, columns, rows, layout_, &memory_);
    if (last) layout_.cursorStyle = 0;
    out = encoder_.Encode(layout_, last ? 0 : budget);
  }
  if (bellPending_) {
    out += Caps()[Cap::Bel].empty() ? std::string("\a") : Caps()[Cap::Bel];
    bellPending_ = false;
  }
  return out;
}

bool Presenter::LeavesAlternateScreen() const {
  return options_.alternateScreen && !Caps()[Cap::Smcup].empty() && !Caps()[Cap::Rmcup].empty();
}

std::string Presenter::Stop() {
  // Mode 1049 restores the cursor saved on entry, its colours and attributes with it, so the
  // pen needs no reset of its own there.
  const bool restoresPen = LeavesAlternateScreen() && started_ &&
                           Caps()[Cap::Rmcup].find("\x1b[?1049l") != std::string::npos;
  std::string out = encoder_.Leave(!restoresPen, rows_);
  if (options_.alternateScreen && started_) {
    out += Caps()[Cap::Rmcup];
    if (Caps().xtermModes) out += kRestoreModes;
  }
  started_ = false;
  encoder_.Invalidate();
  return out;
}

std::string Presenter::LastResortStop() const {
  std::string out = "\x18";  // CAN: a control sequence cut short ends here
  out += encoder_.LastResortLeave();
  if (options_.alternateScreen) {
    out += Caps()[Cap::Rmcup];
    if (Caps().xtermModes) out += kRestoreModes;
  }
  return out;
}

}  // namespace dv
