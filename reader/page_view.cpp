// The page view: the row renderer, page redraw, one-row scroll and the position indicator.
#include "reader/page_view.h"

#include "dialogue/status_bar.h"
#include "reader/markup_walk.h"
#include "screen/cursor.h"
#include "screen/pc_keys.h"
#include "screen/screen_layer.h"

namespace dv {

namespace {

// Writes count blanks from the current column, never beyond column 80.
void WriteBlanks(Viewer& v, std::uint8_t row, int count) {
  ViewerState& s = v.state;
  const int room = kScreenColumns + 1 - s.column;
  if (count > room) count = room;
  if (count > 0) FastWrite(v.con, s.column, row, v.con.currentAttr, MakeFill(' ', count));
}

// A byte the row shows as it is: no line end, link marker, style code or tab.
bool IsPlainText(std::uint8_t c) {
  return c != kCodeLineEnd && c != kCodeLinkMarker && c != kCodeTab && !IsStyleCode(c);
}

}  // namespace

void DrawRow(Viewer& v, std::uint8_t row) {
  ViewerState& s = v.state;
  Console& con = v.con;
  s.column = 1;
  if (row == kBodyTopRow) con.currentAttr = v.globals.normalAttr;
  // Past the last line a row is blank, except for the new top row of a scroll up. The renderer
  // tells that row by the key the key loop last read (Up), not by an argument: a row drawn past
  // the end right after Up shows its line.
  if (s.bottomLine + 1 > s.lineCount && s.key != pc_key::kUp) {
    FastWrite(con, 1, row, con.currentAttr, MakeFill(' ', kScreenColumns));
    ++s.bottomLine;
    return;
  }
  WriteBlanks(v, row, v.globals.leftMargin);
  s.column = static_cast<std::uint16_t>(s.column + v.globals.leftMargin);
  while (s.drawPos <= s.docEnd && s.doc[s.drawPos] != kCodeLineEnd) {
    const std::uint8_t c = s.doc[s.drawPos];
    if (c == kCodeLinkMarker) {
      s.drawPos = PastMarkers(s.doc, s.drawPos, s.docEnd);
      continue;
    }
    if (IsStyleCode(c)) {
      ++s.drawPos;
      con.currentAttr = IsStyleOn(c) ? v.globals.highlightAttr : v.globals.normalAttr;
      continue;
    }
    if (s.column > kScreenColumns) {
      // A line wider than the screen (only a damaged image has one) is cut at column 80.
      ++s.drawPos;
      continue;
    }
    if (c == kCodeTab) {
      WriteBlanks(v, row, 8);
      s.column = static_cast<std::uint16_t>(s.column + 8);
      ++s.drawPos;
      continue;
    }
    // The characters up to the next code or the screen's edge go to the screen in one write.
    char run[kScreenColumns];
    std::size_t n = 0;
    DocPosition p = s.drawPos;
    while (s.column + static_cast<int>(n) <= kScreenColumns && p <= s.docEnd &&
           IsPlainText(s.doc[p]))
      run[n++] = static_cast<char>(s.doc[p++]);
    FastWrite(con, s.column, row, con.currentAttr, std::string_view(run, n));
    s.column = static_cast<std::uint16_t>(s.column + n);
    s.drawPos = p;
  }
  if (s.column <= kScreenColumns) WriteBlanks(v, row, kScreenColumns + 1 - s.column);
  ++s.drawPos;
  ++s.bottomLine;
}

void RedrawPage(Viewer& v) {
  for (std::uint8_t row = kBodyTopRow; row <= kBodyBottomRow; ++row) DrawRow(v, row);
}

void ShowPageFrom(Viewer& v, LineNumber top) {
  v.state.drawPos = v.state.lineStart[top];
  v.state.bottomLine = top - 1;
  RedrawPage(v);
}

void ScrollBody(Viewer& v, TextMoves way) {
  SetTextWindow(v.con, 1, kBodyTopRow, kScreenColumns, kBodyBottomRow);
  MoveCursor(v.con, 1, 1);
  if (way == TextMoves::Down) {
    OpenLine(v.con);
  } else {
    CloseLine(v.con);
  }
  SetTextWindow(v.con, 1, 1, kScreenColumns, kScreenRows);
}

void ShowPosition(Viewer& v) {
  Console& con = v.con;
  const std::uint8_t kept = con.currentAttr;
  con.currentAttr = v.globals.barAttr;
  const bool more = v.state.bottomLine < v.state.lineCount;
  FastWrite(con, 1, kStatusRow, con.currentAttr, more ? " More.." : " End   ");
  // Four columns, 76 .. 79, or as many as the document's largest number needs.
  const int width = v.globals.positionWidth;
  MoveCursor(con, kScreenColumns - width, kStatusRow);
  WriteNumber(con, con.standardOutput, static_cast<std::int32_t>(v.state.bottomLine), width);
  FastWrite(con, kScreenColumns, kStatusRow, con.currentAttr, " ");
  con.currentAttr = kept;
}

}  // namespace dv
