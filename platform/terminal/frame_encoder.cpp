// The difference engine: scroll detection over the body rows, runs of changed cells, combined
// colour sequences, erases in the pen's colour and the cheapest cursor move for every jump.
#include "platform/terminal/frame_encoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "screen/cp437.h"
#include "platform/terminal/terminal_text.h"

namespace dv {

namespace {

constexpr int kMinEraseRun = 6;  // shorter blank runs are cheaper written out
constexpr int kMaxRepeatMove = 4;

bool IsPlainBlank(const TermCell& c) {
  return c.glyph == U' ' && !c.look.underline && !c.look.reverse;
}

// A glyph no frame holds: a cell the model does not know (a line a scroll brought in).
constexpr char32_t kUnknownGlyph = 0;

// The cell as the terminal shows it: an invisible character is a blank. Every colour is kept,
// a blank's foreground too, so the terminal holds exactly the frame's colours.
TermCell Visible(TermCell c) {
  if (c.look.blank) c.glyph = U' ';
  c.look.blank = false;
  return c;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void AddParam(std::string& params, const std::string& p) {
  if (!params.empty()) params += ';';
  params += p;
}

// The parameters of a one-part SGR sequence (CSI ... m); empty for anything else.
std::string SgrParams(const std::string& sequence) {
  if (sequence.size() < 3 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm')
    return {};
  return sequence.substr(2, sequence.size() - 3);
}

// A hash of the row's cells in the columns of the area.
std::uint64_t RowHash(const TermFrame& f, int r, const CellRect& area) {
  std::uint64_t h = 1469598103934665603ull;
  const TermCell* cell = &f.cells[static_cast<std::size_t>(r * f.columns + area.left)];
  for (int c = area.left; c < area.right; ++c, ++cell) {
    std::uint32_t flags = 0;  // bold, underline, reverse and blink, a byte each
    std::memcpy(&flags, &cell->look.bold, sizeof flags);
    const std::uint64_t key = static_cast<std::uint64_t>(cell->glyph) ^
                              (static_cast<std::uint64_t>(cell->look.fg + 2) << 21) ^
                              (static_cast<std::uint64_t>(cell->look.bg + 2) << 30) ^
                              (static_cast<std::uint64_t>(flags) << 39);
    h = (h ^ key) * 1099511628211ull;
  }
  return h;
}

// About the bytes a row takes drawn over another: a move and its characters.
int RowDrawCost(const TermFrame& f, int r, const CellRect& area) {
  int cost = 6;
  const TermCell* cell = &f.cells[static_cast<std::size_t>(r * f.columns + area.left)];
  for (int c = area.left; c < area.right; ++c, ++cell)
    if (cell->glyph != U' ') ++cost;
  return cost;
}

CellRect WholeOf(const TermFrame& f) { return CellRect{0, 0, f.columns, f.rows}; }

// A look as one number: the colours (from -1 to an RGB value, 26 bits each) and the flags.
std::uint64_t LookKey(const CellLook& look) {
  return static_cast<std::uint64_t>(look.fg + 1) << 32 | static_cast<std::uint64_t>(look.bg + 1) << 6 |
         static_cast<std::uint64_t>(look.bold) << 5 | static_cast<std::uint64_t>(look.underline) << 4 |
         static_cast<std::uint64_t>(look.reverse) << 3 | static_cast<std::uint64_t>(look.blink) << 2 |
         static_cast<std::uint64_t>(look.blank) << 1;
}

}  // namespace

TermFrame TermFrame::Blank(int columns, int rows) {
  TermFrame f;
  f.columns = columns;
  f.rows = rows;
  f.cells.assign(static_cast<std::size_t>(columns * rows), TermCell{});
  return f;
}

bool ShowAlike(const TermCell& a, const TermCell& b) { return Visible(a) == Visible(b); }

CellRect AreaOf(const TermFrame& f) {
  if (f.areaColumns <= 0 || f.areaRows <= 0) return WholeOf(f);
  const int left = std::clamp(f.areaLeft, 0, f.columns);
  const int top = std::clamp(f.areaTop, 0, f.rows);
  return CellRect{left, top, std::min(f.columns, left + f.areaColumns),
                  std::min(f.rows, top + f.areaRows)};
}

FrameEncoder::FrameEncoder(TerminalCaps caps, bool utf8, bool newlineReturns, bool clearWhole)
    : caps_(std::move(caps)),
      utf8_(utf8),
      newlineReturns_(newlineReturns),
      clearWhole_(clearWhole) {
  if (!utf8_ && !caps_[Cap::Smacs].empty() && !caps_[Cap::Rmacs].empty()) {
    for (std::size_t i = 0; i + 1 < caps_[Cap::Acsc].size(); i += 2) {
      // Only 7-bit characters: a set that sends code page bytes (ansi's) is a PC console's.
      const auto name = static_cast<unsigned char>(caps_[Cap::Acsc][i]);
      const auto sent = static_cast<unsigned char>(caps_[Cap::Acsc][i + 1]);
      if (name < acs_.size() && sent >= 0x20 && sent < 0x7F) acs_[name] = static_cast<char>(sent);
    }
  }
}

bool FrameEncoder::DrawsLines() const {
  return std::any_of(acs_.begin(), acs_.end(), [](char c) { return c != 0; });
}

void FrameEncoder::Invalidate() {
  known_ = false;
  paintWhole_ = true;
  shownIsLastFrame_ = false;
  cursorColumn_ = cursorRow_ = -1;
  penKnown_ = false;
  visible_ = -1;
}

std::string FrameEncoder::Leave(bool resetPen, int presentRows) {
  std::string out;
  if (resetPen && (!penKnown_ || !(pen_ == CellLook{})))
    out += caps_.ecmaSgr ? "\x1b[m" : caps_[Cap::Sgr0];
  pen_ = CellLook{};
  penKnown_ = true;
  if (regionTop_ >= 0 && !caps_[Cap::Csr].empty()) {
    // The terminal may have shrunk since the last frame.
    out += WholeScreenRegion(presentRows > 0 ? presentRows : shown_.rows);
    cursorColumn_ = cursorRow_ = -1;
  }
  regionTop_ = regionBottom_ = -1;
  if (style_ != 0) out += StyleReset();
  style_ = 0;
  if (visible_ != 1) out += caps_[Cap::Cnorm];
  visible_ = 1;
  if (acsOn_) out += caps_[Cap::Rmacs];
  acsOn_ = false;
  acsEnabled_ = false;  // another program may take the line-drawing set away meanwhile
  if (titlePushed_) out += caps_[Cap::TitlePop];
  titlePushed_ = false;
  title_.clear();
  return out;
}

std::string FrameEncoder::LastResortLeave() const {
  std::string out = caps_.ecmaSgr ? "\x1b[m" : caps_[Cap::Sgr0];
  if (!caps_[Cap::Csr].empty()) {
    // Before any frame only the parameterless form knows the height.
    const std::string region = WholeScreenRegion(std::max(shown_.rows, 1));
    if (shown_.rows > 0 || region == "\x1b[r") out += region;
  }
  if (style_ != 0) out += StyleReset();
  out += caps_[Cap::Cnorm];
  if (titlePushed_) out += caps_[Cap::TitlePop];
  return out;
}

std::string FrameEncoder::Encode(const TermFrame& given, std::size_t budget) {
  budget_ = budget;
  complete_ = true;
  // Cells compare as the terminal shows them from here on: a frame with hidden text is copied
  // with blanks in its place.
  const CellRect area = AreaOf(given);
  bool hidden = false;
  for (int r = area.top; r < area.bottom && !hidden && !given.noHiddenText; ++r)
    for (int c = area.left; c < area.right && !hidden; ++c) hidden = given.At(c, r).look.blank;
  if (hidden) {
    visibleCopy_ = given;
    for (TermCell& cell : visibleCopy_.cells) cell = Visible(cell);
  }
  const TermFrame& frame = hidden ? visibleCopy_ : given;
  std::string out;
  if (!known_ || frame.columns != shown_.columns || frame.rows != shown_.rows) {
    // The colours are put back first, so that the clear is in the terminal's own colours; a
    // region is reset only where this encoder set one.
    if (!known_ || !penKnown_ || !(pen_ == CellLook{}))
      out += caps_.ecmaSgr ? "\x1b[m" : caps_[Cap::Sgr0];
    pen_ = CellLook{};
    penKnown_ = true;
    if (!caps_[Cap::Csr].empty() && regionTop_ >= 0) out += WholeScreenRegion(frame.rows);
    regionTop_ = regionBottom_ = -1;
    shown_ = TermFrame::Blank(frame.columns, frame.rows);
    shownHash_.assign(static_cast<std::size_t>(frame.rows), 0);
    shownHashKnown_.assign(static_cast<std::size_t>(frame.rows), 0);
    paintWhole_ = true;
    // The clear is made in the colour of the frame's commonest blank where the terminal erases
    // in colour, so that those cells need nothing more.
    const TermCell fill = CommonBlank(frame);
    if (CanErase(fill) && !(fill == TermCell{})) SetPen(fill.look, out);
    out += caps_[Cap::Clear];
    std::fill(shown_.cells.begin(), shown_.cells.end(), EraseCell());
    marginsUnknown_.assign(static_cast<std::size_t>(frame.rows), !(EraseCell() == TermCell{}));
    cursorColumn_ = cursorRow_ = 0;
    known_ = true;
  }
  Paint(frame, out);
  // The rest of a frame cut short comes with a later call; the cursor stays out of the way.
  if (!complete_) return out;

  if (!frame.title.empty() && frame.title != title_ && !caps_[Cap::Tsl].empty() &&
      !caps_[Cap::Fsl].empty()) {
    if (!titlePushed_) out += caps_[Cap::TitlePush];
    titlePushed_ = true;
    out += caps_[Cap::Tsl];
    out += frame.title;
    out += caps_[Cap::Fsl];
    title_ = frame.title;
  }
  const int column = std::clamp(frame.cursorColumn, 0, frame.columns - 1);
  const int row = std::clamp(frame.cursorRow, 0, frame.rows - 1);
  if (frame.cursorVisible) MoveTo(column, row, out);
  if (frame.cursorVisible) {
    if (frame.cursorStyle != style_ && !caps_[Cap::Ss].empty()) {
      out += frame.cursorStyle == 0 ? StyleReset() : Expand(Cap::Ss, frame.cursorStyle);
      style_ = frame.cursorStyle;
    }
    if (visible_ != 1) out += caps_[Cap::Cnorm];
    visible_ = 1;
  } else {
    if (frame.parkHiddenCursor && caps_[Cap::Civis].empty()) MoveTo(column, row, out);
    if (visible_ != 0) out += caps_[Cap::Civis];
    visible_ = 0;
  }
  shown_.cursorColumn = column;
  shown_.cursorRow = row;
  shown_.cursorVisible = frame.cursorVisible;
  return out;
}

// DECSCUSR 0 is the shape the user set up; terminfo's Se is often a fixed shape (xterm's is a
// steady block), so it serves only terminals whose Ss is some other form.
std::string FrameEncoder::StyleReset() const {
  if (Expand(Cap::Ss, 1) == "\x1b[1 q") return "\x1b[0 q";
  return caps_[Cap::Se];
}

void FrameEncoder::Paint(const TermFrame& frame, std::string& out) {
  // Only the area can have changed, unless the terminal was cleared or the area moved.
  CellRect area = AreaOf(frame);
  if (paintWhole_ || !(area == paintedArea_)) area = WholeOf(frame);
  paintingArea_ = area;
  bool hinted = Hinted(frame, area);
  const int scroll = FindScroll(frame, area, hinted);
  // A frame that is mostly one blank (the cleared screen at exit) may be cheaper as an erase of
  // the whole terminal in that colour and the few other cells; only where the erase leaves the
  // cells outside the area as they are.
  const TermCell first = frame.At(area.left, area.top);
  const bool coversAll = area == WholeOf(frame);
  if (clearWhole_ && scroll == 0 && IsPlainBlank(first) && CanErase(first) &&
      !caps_[Cap::Clear].empty() && (coversAll || first == TermCell{}) &&
      ClearIsCheaper(frame, area, first, hinted)) {
    ClearAll(first, out);
    hinted = false;  // the rows as they were are gone
  }
  // Rows whose first change is in the pen's colours go first: the pen then changes once less
  // (a line down draws the status bar and the new body row in turn, in either order).
  drawn_.assign(static_cast<std::size_t>(frame.rows), 0);
  if (scroll != 0) {
    // Rows outside the body are drawn before the scroll where they need the pen as it is, so
    // that the pen may then take the colour the rows brought in are blank in.
    for (int r = area.top; r < area.bottom; ++r) {
      if (r >= frame.scrollTop && r <= frame.scrollBottom) continue;
      // A row as it was is as the terminal shows it, but for the bottom-right cell, which a
      // terminal that wraps at once is never sent.
      if (hinted && frame.rowsAsBefore[static_cast<std::size_t>(r)] && r != frame.rows - 1) continue;
      if (RowStartsInPen(frame, r, area)) {
        DrawRow(frame, r, area, out);
        drawn_[static_cast<std::size_t>(r)] = 1;
      }
    }
    if (caps_.bce) {
      // A terminal that erases in colour fills the rows a scroll brings in with the pen's
      // (across the whole terminal: a margin's colour wins over the body's).
      const int incoming = scroll > 0 ? frame.scrollBottom - scroll + 1 : frame.scrollTop;
      const TermCell& tail = frame.At(frame.columns - 1, incoming);
      if (CanErase(tail)) {
        SetPen(tail.look, out);
      } else if (penKnown_) {
        // Some terminals give those rows the pen's attributes as well (libvterm does): the pen
        // drops them first, so the rows come in as plain blanks on every terminal.
        CellLook plain;
        plain.fg = pen_.fg;
        plain.bg = pen_.bg;
        SetPen(plain, out);
      }
    }
    ScrollBody(frame.scrollTop, frame.scrollBottom, scroll, out);
  }
  later_.clear();
  if (budget_ > 0) {
    PaintWithin(frame, area, out);
    return;
  }
  // Rows the hints say are where they were on the terminal need no look.
  auto inPlace = [&](int r) {
    if (!hinted) return false;
    const auto i = static_cast<std::size_t>(r);
    const bool body = r >= frame.scrollTop && r <= frame.scrollBottom;
    if (scroll != 0 && body) return frame.bodyMoved == scroll && frame.rowsMoved[i] != 0;
    return frame.rowsAsBefore[i] != 0;
  };
  const CellRect whole = WholeOf(frame);
  for (int r = 0; r < frame.rows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    // A row whose margins a scroll filled in another colour is looked at whole.
    const CellRect& span = marginsUnknown_[i] ? whole : area;
    if (r < span.top || r >= span.bottom) continue;
    if (drawn_[i] || (inPlace(r) && !marginsUnknown_[i])) continue;
    int c = span.left;
    while (c < span.right && frame.At(c, r) == shown_.At(c, r)) ++c;
    if (c == span.right) {
      marginsUnknown_[i] = 0;
      continue;
    }
    if (penKnown_ && frame.At(c, r).look == pen_) {
      DrawRow(frame, r, span, out);
      marginsUnknown_[i] = 0;
    } else {
      later_.push_back(r);
    }
  }
  for (int r : later_) {
    const auto i = static_cast<std::size_t>(r);
    DrawRow(frame, r, marginsUnknown_[i] ? whole : area, out);
    marginsUnknown_[i] = 0;
  }
  paintedArea_ = AreaOf(frame);
  paintWhole_ = false;
  shownIsLastFrame_ = true;
}

void FrameEncoder::PaintWithin(const TermFrame& frame, const CellRect& area, std::string& out) {
  // The body from its bottom up (a move down scrolls the top rows away first, so the rows the
  // next key would take off the screen are the last to be sent), then the rows outside it,
  // whose few cells (the status bar's position) a later key would change again.
  const CellRect whole = WholeOf(frame);
  bool drewOne = false;
  auto draw = [&](int r) {
    const auto i = static_cast<std::size_t>(r);
    const CellRect& span = marginsUnknown_[i] ? whole : area;
    if (r < span.top || r >= span.bottom || drawn_[i]) return;
    int c = span.left;
    while (c < span.right && frame.At(c, r) == shown_.At(c, r)) ++c;
    if (c < span.right) {
      if (drewOne && out.size() >= budget_) {
        complete_ = false;
        return;
      }
      DrawRow(frame, r, span, out);
      drewOne = true;
    }
    marginsUnknown_[i] = 0;
  };
  const bool body = frame.scrollTop >= 0;
  if (body)
    for (int r = frame.scrollBottom; r >= frame.scrollTop; --r) draw(r);
  for (int r = 0; r < frame.rows; ++r)
    if (!body || r < frame.scrollTop || r > frame.scrollBottom) draw(r);
  paintedArea_ = AreaOf(frame);
  paintWhole_ = !complete_ && paintWhole_;
  // The terminal shows part of the frame: the next frame's hints do not hold for it.
  shownIsLastFrame_ = false;
}

bool FrameEncoder::Hinted(const TermFrame& frame, const CellRect& area) const {
  const auto rows = static_cast<std::size_t>(frame.rows);
  return shownIsLastFrame_ && !paintWhole_ && area == AreaOf(frame) &&
         frame.rowsAsBefore.size() == rows && frame.rowsMoved.size() == rows;
}

bool FrameEncoder::RowStartsInPen(const TermFrame& frame, int r, const CellRect& area) const {
  int c = area.left;
  while (c < area.right && frame.At(c, r) == shown_.At(c, r)) ++c;
  return c < area.right && penKnown_ && frame.At(c, r).look == pen_;
}

bool FrameEncoder::ClearIsCheaper(const TermFrame& frame, const CellRect& area,
                                  const TermCell& blank, bool hinted) const {
  // After the erase every cell other than the blank is drawn: a move a row and a byte a cell.
  // The difference: a byte a changed cell, a move a changed row and an erase where the change
  // is to the blank. The count of the erase's side stops once it is the dearer.
  constexpr int kRowMove = 6, kErase = 4;
  long clearCost = static_cast<long>(caps_[Cap::Clear].size()) + kErase;
  long diffCost = 0;
  // The most the difference can cost: every row it may draw, whole.
  long diffMost = 0;
  for (int r = area.top; r < area.bottom; ++r)
    if (!hinted || !frame.rowsAsBefore[static_cast<std::size_t>(r)])
      diffMost += kRowMove + kErase + (area.right - area.left);
  for (int r = area.top; r < area.bottom; ++r) {
    int other = 0, changed = 0;
    bool toBlank = false;
    for (int c = area.left; c < area.right; ++c) {
      const TermCell& want = frame.At(c, r);
      const bool isBlank = want == blank;
      if (!isBlank) ++other;
      if (!(want == shown_.At(c, r))) {
        if (isBlank) {
          toBlank = true;
        } else {
          ++changed;
        }
      }
    }
    if (other > 0) clearCost += kRowMove + other;
    if (changed > 0 || toBlank) diffCost += kRowMove + changed + (toBlank ? kErase : 0);
    if (clearCost >= diffMost) return false;
  }
  return clearCost < diffCost;
}

std::string FrameEncoder::WholeScreenRegion(int rows) const {
  // The parameterless form means the whole screen whatever its size; a region of one row, as
  // the parametered form gives on a one-row terminal, is no region and would be ignored.
  if (Expand(Cap::Csr, 0, 1) == "\x1b[1;2r") return "\x1b[r";
  return Expand(Cap::Csr, 0, rows - 1);
}

TermCell FrameEncoder::CommonBlank(const TermFrame& frame) const {
  std::vector<std::pair<TermCell, std::size_t>> counts;
  for (const TermCell& cell : frame.cells) {
    if (!IsPlainBlank(cell)) continue;
    auto it = std::find_if(counts.begin(), counts.end(),
                           [&](const auto& entry) { return entry.first == cell; });
    if (it == counts.end()) {
      if (counts.size() >= 8) continue;  // a frame of many blank colours: no clear choice
      counts.emplace_back(cell, 0);
      it = counts.end() - 1;
    }
    ++it->second;
  }
  TermCell best;
  std::size_t bestCount = 0;
  for (const auto& [cell, n] : counts)
    if (n > bestCount) best = cell, bestCount = n;
  // On a screen of the program's own a row's worth of blanks pays for the colour change the
  // clear takes (the text in that colour would need it anyway); in the terminal's own screen
  // the clear stays in the default colours unless the frame is mostly that blank.
  const bool enough = clearWhole_ ? bestCount >= static_cast<std::size_t>(frame.columns)
                                  : bestCount * 5 >= frame.cells.size() * 2;
  return enough ? best : TermCell{};
}

void FrameEncoder::ClearAll(const TermCell& blank, std::string& out) {
  SetPen(blank.look, out);
  out += caps_[Cap::Clear];
  const TermCell fill = EraseCell();
  std::fill(shown_.cells.begin(), shown_.cells.end(), fill);
  std::fill(shownHashKnown_.begin(), shownHashKnown_.end(), 0);
  std::fill(marginsUnknown_.begin(), marginsUnknown_.end(), !(fill == TermCell{}));
  cursorColumn_ = cursorRow_ = 0;
  paintWhole_ = true;
}

// An erase fills with the pen's background where the terminal has bce, else with the default.
TermCell FrameEncoder::EraseCell() const {
  TermCell c;
  if (caps_.bce && penKnown_) {
    // The colours only: the erased cells take none of the pen's attributes.
    c.look.fg = pen_.fg;
    c.look.bg = pen_.bg;
  }
  return c;
}

bool FrameEncoder::CanErase(const TermCell& blank) const {
  const TermCell v = Visible(blank);
  if (!IsPlainBlank(v) || v.look.bold || v.look.blink) return false;
  if (caps_.bce) return true;
  return v == TermCell{};
}

std::size_t FrameEncoder::ShortestMove() const {
  if (shortestMove_ == 0) {
    std::size_t n = Expand(Cap::Cup, 0, 0).size();
    for (const std::string& bytes : {caps_[Cap::Cuf1], Expand(Cap::Cuf, 1), Expand(Cap::Hpa, 0)})
      if (!bytes.empty()) n = std::min(n, bytes.size());
    shortestMove_ = std::max<std::size_t>(n, 1);
  }
  return shortestMove_;
}

const std::string& FrameEncoder::Expand(Cap cap, int p1, int p2) const {
  const ExpansionKey key{cap, p1, p2};
  auto it = expansions_.find(key);
  if (it == expansions_.end()) it = expansions_.emplace(key, ExpandCap(caps_[cap], p1, p2)).first;
  return it->second;
}

std::uint64_t FrameEncoder::ShownRowHash(int row, const CellRect& area) {
  if (!(area == hashedArea_)) {
    std::fill(shownHashKnown_.begin(), shownHashKnown_.end(), 0);
    hashedArea_ = area;
  }
  const auto r = static_cast<std::size_t>(row);
  if (!shownHashKnown_[r]) {
    shownHash_[r] = RowHash(shown_, row, area);
    shownHashKnown_[r] = 1;
  }
  return shownHash_[r];
}

int FrameEncoder::FindScroll(const TermFrame& frame, const CellRect& area, bool hinted) {
  const int top = frame.scrollTop;
  const int bottom = frame.scrollBottom;
  if (top < area.top || bottom <= top || bottom >= area.bottom) return 0;
  const bool byRegion =
      !caps_[Cap::Csr].empty() && !caps_[Cap::Ind].empty() && !caps_[Cap::Ri].empty();
  const bool byLines = (!caps_[Cap::Dl].empty() || !caps_[Cap::Dl1].empty()) &&
                       (!caps_[Cap::Il].empty() || !caps_[Cap::Il1].empty());
  if (!byRegion && !byLines) return 0;
  const int n = bottom - top + 1;
  const auto un = static_cast<std::size_t>(n);
  const CellRect columns{area.left, 0, area.right, frame.rows};
  if (hinted) {
    // The frame's maker knows how the body moved: the scroll is weighed against the rows it
    // keeps and those that stay.
    const int k = frame.bodyMoved;
    if (k == 0 || k >= n || k <= -n) return 0;
    // A line move keeps all the body but the row it brings in: nothing else comes near.
    const auto body = [&](const std::vector<char>& rows) {
      return std::count(rows.begin() + top, rows.begin() + bottom + 1, 1);
    };
    if ((k == 1 || k == -1) && n > 4 && body(frame.rowsMoved) >= n - 1 &&
        body(frame.rowsAsBefore) < n - 1)
      return k;
    int moved = 0, still = 0;
    for (int r = top; r <= bottom; ++r) {
      const auto i = static_cast<std::size_t>(r);
      if (!frame.rowsMoved[i] && !frame.rowsAsBefore[i]) continue;
      const int cost = RowDrawCost(frame, r, columns);
      if (frame.rowsMoved[i]) moved += cost;
      if (frame.rowsAsBefore[i]) still += cost;
    }
    return moved - still > 0 && ScrollIsCheaper(frame, columns, k) ? k : 0;
  }
  wantHash_.resize(un);
  bodyHash_.resize(un);
  rowCost_.resize(un);
  // Hashes over the area's columns: the cells outside it are the same blanks in every row.
  for (int i = 0; i < n; ++i) {
    wantHash_[static_cast<std::size_t>(i)] = RowHash(frame, top + i, columns);
    bodyHash_[static_cast<std::size_t>(i)] = ShownRowHash(top + i, columns);
    rowCost_[static_cast<std::size_t>(i)] = RowDrawCost(frame, top + i, columns);
  }
  // Rows are matched by their hashes alone: a rare false match costs bytes, never a wrong
  // picture, since every row is compared cell by cell when it is drawn.
  alike_.resize(un * un);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      alike_[static_cast<std::size_t>(i * n + j)] =
          wantHash_[static_cast<std::size_t>(i)] == bodyHash_[static_cast<std::size_t>(j)];
  // The bytes a shift saves: the rows it brings to their place, which need no drawing.
  auto kept = [&](int k) {
    int saved = 0;
    for (int i = std::max(0, -k); i < n && i + k < n; ++i)
      if (alike_[static_cast<std::size_t>(i * n + i + k)]) saved += rowCost_[static_cast<std::size_t>(i)];
    return saved;
  };
  const int still = kept(0);
  int best = 0;
  int bestGain = 0;
  for (int k = 1; k < n; ++k) {
    for (int s : {k, -k}) {
      const int gain = kept(s) - still;
      if (gain > bestGain) {
        best = s;
        bestGain = gain;
      }
    }
  }
  return best != 0 && ScrollIsCheaper(frame, columns, best) ? best : 0;
}

bool FrameEncoder::ScrollIsCheaper(const TermFrame& frame, const CellRect& columns, int k) const {
  // The bytes of each way, row by row: without the scroll each row is drawn over the one in
  // its place; with it, over the row the scroll brings there, or whole where it brings a blank.
  const int top = frame.scrollTop, bottom = frame.scrollBottom;
  auto over = [&](int want, int shown) {
    int cost = 0;
    const TermCell* a = &frame.At(columns.left, want);
    const TermCell* b = &shown_.At(columns.left, shown);
    for (int c = columns.left; c < columns.right; ++c, ++a, ++b)
      if (!(*a == *b)) ++cost;
    return cost > 0 ? cost + 6 : 0;
  };
  long still = 0, scrolled = ScrollCost(frame, AreaOf(frame), k);
  for (int r = top; r <= bottom; ++r) {
    still += over(r, r);
    const int from = r + k;
    scrolled += from >= top && from <= bottom ? over(r, from) : RowDrawCost(frame, r, columns);
  }
  return scrolled < still;
}

int FrameEncoder::ScrollCost(const TermFrame& frame, const CellRect& area, int k) const {
  // The scroll's own bytes: the region where it is not set yet, a move and the scroll.
  const int top = frame.scrollTop, bottom = frame.scrollBottom;
  const bool byRegion =
      !caps_[Cap::Csr].empty() && !caps_[Cap::Ind].empty() && !caps_[Cap::Ri].empty();
  const int regionCost = byRegion && (regionTop_ != top || regionBottom_ != bottom)
                             ? static_cast<int>(Expand(Cap::Csr, top, bottom).size())
                             : 0;
  // The rows it brings in come blank in the colour of the terminal's last column (a margin on
  // a larger terminal): where the row's own blanks differ, each takes an erase more.
  const int incoming = k > 0 ? bottom - k + 1 : top;
  const TermCell& fill = frame.At(frame.columns - 1, incoming);
  const TermCell& rowBlank = frame.At(area.right - 1, incoming);
  const int count = k > 0 ? k : -k;
  const int fillCost = caps_.bce && fill == rowBlank ? 0 : count * 5;
  return regionCost + 12 + fillCost;
}

void FrameEncoder::ShiftRows(int top, int bottom, int k) {
  // Rows brought in are blank in the pen's colours where the terminal erases in colour (the
  // pen is known whenever a scroll is sent); elsewhere they are not known.
  const TermCell fill = caps_.bce && penKnown_ ? EraseCell() : TermCell{kUnknownGlyph, CellLook{}};
  const bool fillIsMargin = fill == TermCell{};
  const int cols = shown_.columns;
  auto row = [&](int r) { return shown_.cells.begin() + r * cols; };
  // A row that moves keeps its hash and what its margins hold; a row brought in is not known.
  // Where both rows' margins are the default blank, only the area's columns are copied.
  auto move = [&](int to, int from) {
    const auto t = static_cast<std::size_t>(to);
    if (from < top || from > bottom) {
      std::fill(row(to), row(to) + cols, fill);
      shownHashKnown_[t] = 0;
      marginsUnknown_[t] = !fillIsMargin;
      return;
    }
    const auto f = static_cast<std::size_t>(from);
    if (marginsUnknown_[t] || marginsUnknown_[f]) {
      std::copy(row(from), row(from) + cols, row(to));
    } else {
      std::copy(row(from) + paintingArea_.left, row(from) + paintingArea_.right,
                row(to) + paintingArea_.left);
    }
    marginsUnknown_[t] = marginsUnknown_[f];
    shownHash_[t] = shownHash_[f];
    shownHashKnown_[t] = shownHashKnown_[f];
  };
  if (k > 0) {
    for (int r = top; r <= bottom; ++r) move(r, r + k);
  } else {
    for (int r = bottom; r >= top; --r) move(r, r + k);
  }
}

void FrameEncoder::ScrollBody(int top, int bottom, int k, std::string& out) {
  const int last = shown_.rows - 1;
  const int count = k > 0 ? k : -k;
  if (!caps_[Cap::Csr].empty() && !caps_[Cap::Ind].empty() && !caps_[Cap::Ri].empty()) {
    if (regionTop_ != top || regionBottom_ != bottom) {
      out += Expand(Cap::Csr, top, bottom);
      regionTop_ = top;
      regionBottom_ = bottom;
      cursorColumn_ = cursorRow_ = -1;  // the region's change homes the cursor
    }
    const int column = cursorColumn_ >= 0 ? cursorColumn_ : 0;
    if (k > 0) {
      MoveTo(column, bottom, out);
      out += count > 1 && !caps_[Cap::Indn].empty() ? Expand(Cap::Indn, count)
                                                    : Repeat(caps_[Cap::Ind], count);
      if (newlineReturns_ && caps_[Cap::Ind] == "\n") cursorColumn_ = 0;
    } else {
      MoveTo(column, top, out);
      out += count > 1 && !caps_[Cap::Rin].empty() ? Expand(Cap::Rin, count)
                                                   : Repeat(caps_[Cap::Ri], count);
    }
    ShiftRows(top, bottom, k);
    return;
  }
  // Without a region: lines deleted at one end and inserted at the other keep what lies below.
  auto lines = [&](Cap many, Cap one) {
    return !caps_[many].empty() && (count > 1 || caps_[one].empty()) ? Expand(many, count)
                                                                     : Repeat(caps_[one], count);
  };
  // Text moving up loses its top rows and gains blank ones at the bottom; moving down, the other
  // way round.
  const int lowStart = bottom - count + 1;
  const int deleteAt = k > 0 ? top : lowStart;
  const int insertAt = k > 0 ? lowStart : top;
  MoveTo(0, deleteAt, out);
  out += lines(Cap::Dl, Cap::Dl1);
  ShiftRows(deleteAt, last, count);
  MoveTo(0, insertAt, out);
  out += lines(Cap::Il, Cap::Il1);
  ShiftRows(insertAt, last, -count);
}

void FrameEncoder::DrawRow(const TermFrame& frame, int row, const CellRect& area,
                           std::string& out) {
  const int cols = frame.columns;
  // The bottom-right cell would scroll a terminal that wraps at once.
  const int lastColumn =
      (row == frame.rows - 1 && caps_.autoMargin && !caps_.lateWrap && area.right == cols)
          ? cols - 1
          : area.right;
  int c = area.left;
  while (c < lastColumn) {
    const TermCell& want = frame.At(c, row);
    if (want == shown_.At(c, row)) {
      ++c;
      continue;
    }
    // A blank tail, or a long blank run, becomes an erase.
    if (CanErase(want)) {
      int run = c;
      while (run < cols && frame.At(run, row) == want) ++run;
      // Only up to the last cell of the run that is not already right.
      int lastWrong = c;
      for (int i = c; i < run; ++i)
        if (!(shown_.At(i, row) == want)) lastWrong = i;
      const int wrong = lastWrong - c + 1;
      const bool tail = run == cols && !caps_[Cap::El].empty() &&
                        static_cast<std::size_t>(wrong) > caps_[Cap::El].size();
      if (!tail) run = lastWrong + 1;
      bool erase = tail;
      if (!tail && run - c >= kMinEraseRun && !caps_[Cap::Ech].empty()) {
        // The erase leaves the cursor where it was: it pays for the jump past the run as well.
        const int savedColumn = cursorColumn_, savedRow = cursorRow_;
        cursorColumn_ = c;
        cursorRow_ = row;
        const std::size_t cost = Expand(Cap::Ech, run - c).size() + CheapestMove(run, row).size();
        cursorColumn_ = savedColumn;
        cursorRow_ = savedRow;
        erase = cost < static_cast<std::size_t>(run - c);
      }
      if (erase) {
        StartRow(frame, row, c, out);
        MoveTo(c, row, out);
        SetPen(want.look, out);
        out += tail ? caps_[Cap::El] : Expand(Cap::Ech, run - c);
        const TermCell fill = EraseCell();
        for (int i = c; i < (tail ? cols : run); ++i) shown_.At(i, row) = fill;
        shownHashKnown_[static_cast<std::size_t>(row)] = 0;
        c = run;
        continue;
      }
    }
    // A short stretch of cells already right is rewritten where that is cheaper than a jump.
    if (cursorRow_ == row && cursorColumn_ >= 0 && cursorColumn_ < c &&
        c - cursorColumn_ <= kMaxRepeatMove) {
      std::string gap;
      bool fits = true;
      for (int i = cursorColumn_; i < c && fits; ++i) {
        const TermCell& g = frame.At(i, row);
        // Glyphs of the line-drawing set and the cells after them are not rewritten that way.
        fits = penKnown_ && g == TermCell{g.glyph, pen_} && !acsOn_ && (utf8_ || g.glyph < 0x80);
        AppendUtf8(gap, g.glyph);
      }
      // A gap no longer than the shortest move there is needs no search for the move.
      if (fits && (gap.size() <= ShortestMove() || gap.size() <= CheapestMove(c, row).size())) {
        out += gap;
        cursorColumn_ = c;
      }
    }
    StartRow(frame, row, c, out);
    MoveTo(c, row, out);
    SetPen(want.look, out);
    PutGlyph(want.glyph, out);
    shown_.At(c, row) = want;
    shownHashKnown_[static_cast<std::size_t>(row)] = 0;
    ++cursorColumn_;
    if (cursorColumn_ >= cols) cursorColumn_ = -1;  // at the margin: where it is depends
    ++c;
    c = PutRun(frame, row, c, lastColumn, out);
  }
}

int FrameEncoder::PutRun(const TermFrame& frame, int row, int c, int end, std::string& out) {
  const int cols = frame.columns;
  const TermCell* want = &frame.cells[static_cast<std::size_t>(row * cols)];  // the row's cells
  TermCell* shown = &shown_.cells[static_cast<std::size_t>(row * cols)];
  // Whether DrawRow sends cell i, with the cursor on it, as its glyph alone: a glyph in the pen,
  // or a blank whose run of like cells is too short for an erase and ends before the margin.
  auto plain = [&](int i) {
    const TermCell& cell = want[i];
    const char32_t g = cell.glyph;
    const bool sendable = utf8_ ? g >= U' ' && g != 0x7F && !(g >= 0x80 && g < 0xA0)
                                : g >= U' ' && g < 0x7F;
    if (!sendable || cell.look.blank || !(cell.look == pen_)) return false;
    if (g != U' ') return true;
    int run = i + 1;
    while (run < cols && run - i < kMinEraseRun && want[run] == cell) ++run;
    return run < cols && run - i < kMinEraseRun;
  };
  // The bytes gather here and go out in blocks: a row's text costs one append, not one a glyph.
  char bytes[256];
  std::size_t n = 0;
  auto room = [&](std::size_t need) {
    if (n + need > sizeof bytes) {
      out.append(bytes, n);
      n = 0;
    }
  };
  while (c < end && cursorRow_ == row && cursorColumn_ == c && penKnown_ && !acsOn_) {
    if (want[c] == shown[c]) {
      // A few cells already right before the next change are written again, in the pen, where
      // that is no dearer than a move past them.
      int next = c + 1;
      while (next < end && next - c <= kMaxRepeatMove && want[next] == shown[next]) ++next;
      if (next >= end || next - c > kMaxRepeatMove) break;
      char gap[4 * kMaxRepeatMove];
      std::size_t gapBytes = 0;
      bool fits = true;
      for (int i = c; i < next && fits; ++i) {
        const TermCell& g = want[i];
        fits = g == TermCell{g.glyph, pen_} && (utf8_ || g.glyph < 0x80);
        if (fits) gapBytes += Utf8Bytes(g.glyph, gap + gapBytes);
      }
      if (!fits || !plain(next)) break;
      if (gapBytes > ShortestMove() && gapBytes > CheapestMove(next, row).size()) break;
      room(gapBytes);
      std::memcpy(bytes + n, gap, gapBytes);
      n += gapBytes;
      c = next;
      cursorColumn_ = c;
    } else if (!plain(c)) {
      break;
    }
    room(4);
    const char32_t g = want[c].glyph;
    if (g < 0x80) {
      bytes[n++] = static_cast<char>(g);
    } else {
      n += Utf8Bytes(g, bytes + n);
    }
    shown[c] = want[c];
    if (++cursorColumn_ >= cols) cursorColumn_ = -1;
    ++c;
  }
  out.append(bytes, n);
  return c;
}

void FrameEncoder::StartRow(const TermFrame& frame, int row, int column, std::string& out) {
  if (cursorRow_ == row || cursorRow_ < 0 || column == 0 || column > kMaxRepeatMove || !penKnown_)
    return;
  std::string gap;
  for (int i = 0; i < column; ++i) {
    const TermCell& g = frame.At(i, row);
    if (!(g == TermCell{g.glyph, pen_}) || !(g == shown_.At(i, row))) return;
    AppendUtf8(gap, g.glyph);
  }
  const std::string toStart = CheapestMove(0, row);
  if (toStart.size() + gap.size() >= CheapestMove(column, row).size()) return;
  out += toStart;
  out += gap;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void FrameEncoder::PutGlyph(char32_t glyph, std::string& out) {
  // Outside UTF-8, box lines go through the terminal's line-drawing set where it has one.
  const char name = utf8_ || glyph < 0x80 ? 0 : AcsCharFor(glyph);
  const char sent = name > 0 ? acs_[static_cast<std::size_t>(name)] : 0;
  if (sent != 0) {
    if (!acsOn_) {
      if (!acsEnabled_) out += caps_[Cap::Enacs];
      acsEnabled_ = true;
      out += caps_[Cap::Smacs];
      acsOn_ = true;
    }
    out.push_back(sent);
    return;
  }
  if (acsOn_) {
    out += caps_[Cap::Rmacs];
    acsOn_ = false;
  }
  if (glyph < 0x20 || glyph == 0x7F || (glyph >= 0x80 && glyph < 0xA0)) glyph = U'?';
  if (utf8_) {
    AppendUtf8(out, glyph);
  } else {
    // A line glyph the terminal's set lacks takes its ASCII stand-in.
    const auto byte = glyph < 0x7F ? std::nullopt : UnicodeToCp437(glyph);
    const char c = glyph < 0x7F ? static_cast<char>(glyph) : byte ? Cp437ToAscii(*byte) : '?';
    out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  }
}

void FrameEncoder::MoveTo(int column, int row, std::string& out) {
  if (cursorColumn_ == column && cursorRow_ == row) return;
  out += CheapestMove(column, row);
  cursorColumn_ = column;
  cursorRow_ = row;
}

std::string FrameEncoder::CheapestMove(int column, int row) const {
  // A move depends on where the cursor is, where it goes and the margin a line feed scrolls
  // at; every key makes the same few, which are worked out once.
  const int margin = regionTop_ >= 0 ? regionBottom_ : shown_.rows - 1;
  const std::pair<std::uint64_t, std::uint64_t> key{
      (static_cast<std::uint64_t>(cursorColumn_ + 1) << 40) |
          (static_cast<std::uint64_t>(cursorRow_ + 1) << 20) | static_cast<std::uint32_t>(column),
      (static_cast<std::uint64_t>(row) << 20) | static_cast<std::uint32_t>(margin + 1)};
  auto kept = moves_.find(key);
  if (kept == moves_.end()) {
    if (moves_.size() >= kMaxKeptSequences) moves_.clear();
    kept = moves_.emplace(key, WorkOutMove(column, row)).first;
  }
  return kept->second;
}

std::string FrameEncoder::WorkOutMove(int column, int row) const {
  std::string best = Expand(Cap::Cup, row, column);
  auto consider = [&](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  if (cursorRow_ < 0) return best;
  // Vertical part, then the column it leaves the cursor in.
  struct Step {
    std::string bytes;
    int column;
  };
  std::vector<Step> verticals;
  const int d = row - cursorRow_;
  if (d == 0) {
    verticals.push_back({"", cursorColumn_});
  } else if (d > 0) {
    // LF scrolls at the bottom margin; it is used only where no margin is crossed.
    const int margin = regionTop_ >= 0 ? regionBottom_ : shown_.rows - 1;
    const bool crosses = cursorRow_ <= margin && row > margin;
    if (d <= kMaxRepeatMove && caps_[Cap::Cud1] == "\n" && !crosses && cursorRow_ != margin)
      verticals.push_back({Repeat("\n", d), newlineReturns_ ? 0 : cursorColumn_});
    if (!caps_[Cap::Vpa].empty()) verticals.push_back({Expand(Cap::Vpa, row), cursorColumn_});
  } else {
    if (-d <= kMaxRepeatMove && !caps_[Cap::Cuu1].empty())
      verticals.push_back({Repeat(caps_[Cap::Cuu1], -d), cursorColumn_});
    if (!caps_[Cap::Cuu].empty()) verticals.push_back({Expand(Cap::Cuu, -d), cursorColumn_});
    if (!caps_[Cap::Vpa].empty()) verticals.push_back({Expand(Cap::Vpa, row), cursorColumn_});
  }
  for (const Step& v : verticals) {
    const int from = v.column;
    if (from == column) {
      consider(v.bytes);
      continue;
    }
    if (!caps_[Cap::Hpa].empty()) consider(v.bytes + Expand(Cap::Hpa, column));
    if (!caps_[Cap::Cr].empty()) {
      if (column == 0) {
        consider(v.bytes + caps_[Cap::Cr]);
      } else if (!caps_[Cap::Cuf].empty()) {
        consider(v.bytes + caps_[Cap::Cr] +
                 (column == 1 && !caps_[Cap::Cuf1].empty() ? caps_[Cap::Cuf1]
                                                           : Expand(Cap::Cuf, column)));
      }
    }
    if (from < 0) continue;
    if (column > from) {
      if (!caps_[Cap::Cuf].empty()) consider(v.bytes + Expand(Cap::Cuf, column - from));
      if (!caps_[Cap::Cuf1].empty() && column - from <= kMaxRepeatMove)
        consider(v.bytes + Repeat(caps_[Cap::Cuf1], column - from));
    } else if (!caps_[Cap::Cub1].empty() && from - column <= kMaxRepeatMove) {
      consider(v.bytes + Repeat(caps_[Cap::Cub1], from - column));
    }
  }
  return best;
}

// A direct-colour entry's setaf and setab take the RGB value itself; other terminals that show
// RGB take the ECMA-48 form.
std::string FrameEncoder::ColourSequence(bool foreground, int n) const {
  const Cap cap = foreground ? Cap::Setaf : Cap::Setab;
  if (!IsRgbColour(n)) return Expand(cap, n);
  const int rgb = n & 0xFFFFFF;
  if (!caps_.directColour) return "\x1b[" + EcmaColourParams(foreground ? 30 : 40, n) + "m";
  if (rgb >= 8) return Expand(cap, rgb);
  // Below 8 the entry's numbers name ANSI colours: its RGB form is taken from a value with three
  // channels apart, their numbers replaced by the colour's (black is 0, 0, 0).
  const std::string probe = Expand(cap, 0x0A0B0C);
  const std::size_t r = probe.find("10");
  const std::size_t g = r == std::string::npos ? r : probe.find("11", r + 2);
  const std::size_t b = g == std::string::npos ? g : probe.find("12", g + 2);
  if (b == std::string::npos) return Expand(cap, rgb);
  return probe.substr(0, r) + "0" + probe.substr(r + 2, g - r - 2) + "0" +
         probe.substr(g + 2, b - g - 2) + std::to_string(rgb) + probe.substr(b + 2);
}

std::string FrameEncoder::EcmaColour(int base, int n) const {
  if (IsRgbColour(n) && caps_.directColour) {
    const std::string params = SgrParams(ColourSequence(base == 30, n));
    if (!params.empty()) return params;
  }
  return EcmaColourParams(base, n);
}

void FrameEncoder::SetPen(const CellLook& wantIn, std::string& out) {
  CellLook want = wantIn;
  want.blank = false;
  if (caps_.colours == 0) want.fg = want.bg = kDefaultColour;
  if (penKnown_ && want == pen_) return;
  const bool turnsOff = !penKnown_ || (pen_.bold && !want.bold) ||
                        (pen_.underline && !want.underline) ||
                        (pen_.reverse && !want.reverse) || (pen_.blink && !want.blink) ||
                        (pen_.fg >= 0 && want.fg < 0) || (pen_.bg >= 0 && want.bg < 0);
  const bool fresh = turnsOff;
  auto on = [&](bool now, bool before) { return now && (fresh || !before); };
  if (caps_.ecmaSgr) {
    // The same few changes come with every key (the body's colours, the status bar's): each is
    // worked out once. Without a known pen the change depends on the new look alone.
    const std::pair<std::uint64_t, std::uint64_t> key{penKnown_ ? LookKey(pen_) : ~0ull,
                                                      LookKey(want)};
    auto kept = penChanges_.find(key);
    if (kept == penChanges_.end()) {
      if (penChanges_.size() >= kMaxKeptSequences) penChanges_.clear();
      std::string params = fresh ? "0" : "";
      if (on(want.bold, pen_.bold)) AddParam(params, "1");
      if (on(want.underline, pen_.underline)) AddParam(params, "4");
      if (on(want.blink, pen_.blink)) AddParam(params, "5");
      if (on(want.reverse, pen_.reverse)) AddParam(params, "7");
      if (want.fg >= 0 && (fresh || want.fg != pen_.fg)) AddParam(params, EcmaColour(30, want.fg));
      if (want.bg >= 0 && (fresh || want.bg != pen_.bg)) AddParam(params, EcmaColour(40, want.bg));
      if (params == "0") params.clear();  // CSI m resets as well
      kept = penChanges_.emplace(key, "\x1b[" + params + "m").first;
    }
    out += kept->second;
  } else {
    if (fresh) out += caps_[Cap::Sgr0];
    // xterm's and the VT100's sgr0 also leave the line-drawing set.
    if (fresh && acsOn_ && caps_[Cap::Sgr0].find(caps_[Cap::Rmacs]) != std::string::npos)
      acsOn_ = false;
    if (on(want.bold, pen_.bold)) out += caps_[Cap::Bold];
    if (on(want.underline, pen_.underline)) out += caps_[Cap::Smul];
    if (on(want.blink, pen_.blink)) out += caps_[Cap::Blink];
    if (on(want.reverse, pen_.reverse)) out += caps_[Cap::Rev];
    if (want.fg >= 0 && (fresh || want.fg != pen_.fg)) out += ColourSequence(true, want.fg);
    if (want.bg >= 0 && (fresh || want.bg != pen_.bg)) out += ColourSequence(false, want.bg);
  }
  pen_ = want;
  penKnown_ = true;
}

}  // namespace dv
