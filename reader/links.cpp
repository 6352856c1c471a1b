// Links in the text and jumps to the menu: a label digit followed by a hidden marker sends the
// reader to the marker's line; Alt-1 .. Alt-9 follow the menu markers, Alt-0 shows the menu.
#include "reader/links.h"

#include <string_view>

#include "dialogue/status_bar.h"
#include "reader/markup_walk.h"
#include "reader/page_view.h"
#include "screen/numbers.h"

namespace dv {

namespace {

constexpr std::string_view kInvalidLineText = "Invalid line number";
constexpr std::uint8_t kBell = 7;
// Alt-0 shows the line that holds the first menu marker on this row (the line before the first
// line that starts at or after it).
constexpr LineNumber kMenuRow = 9;

// The first position after p that is not a style code.
DocPosition PastStyleCodes(const DocPositions& doc, DocPosition p, DocPosition docEnd) {
  while (p <= docEnd && IsStyleCode(doc[p])) ++p;
  return p;
}

}  // namespace

bool HasMenu(const Viewer& v) { return v.globals.menuCount > 0; }

void GotoLineNumber(Viewer& v, DocPosition markerPos) {
  ViewerState& s = v.state;
  // The target's digits are gathered in the search text, so following a link replaces the Find
  // text: F then offers the digits, and a Repeat after an earlier search looks for them.
  std::string& digits = v.globals.searchText;
  digits.clear();
  for (DocPosition p = markerPos + 1; p <= s.docEnd && IsDigit(s.doc[p]); ++p) {
    if (digits.size() < kSearchTextMax) digits.push_back(static_cast<char>(s.doc[p]));
  }
  int position = 0;
  const std::int32_t n = TextToNumber(digits, position);
  if (position != 0 || n < 1 || static_cast<LineNumber>(n) > s.lineCount) {
    WriteChar(v.con, v.con.standardOutput, kBell);
    FlashMessage(v, kInvalidLineText);
    return;
  }
  s.foundLine = static_cast<LineNumber>(n);
  ShowPageFrom(v, s.foundLine);
}

// Looks for the label k on the page's lines and the line below them, and follows the
// first one that a marker follows (past style codes). A marker and its digits are passed over
// as the page view hides them; a character after a k that is not a label is looked at again.
void FollowLink(Viewer& v) {
  ViewerState& s = v.state;
  const std::uint8_t k = s.key;
  DocPosition p = s.lineStart[TopLine(s)];
  LineNumber lineEnds = 0;
  while (p <= s.docEnd) {
    const std::uint8_t c = s.doc[p];
    if (c == kCodeLinkMarker) {
      p = PastMarkers(s.doc, p, s.docEnd);
      continue;
    }
    if (c == kCodeLineEnd) {
      if (++lineEnds > kBodyLines) return;
    } else if (c == k) {
      const DocPosition next = PastStyleCodes(s.doc, p + 1, s.docEnd);
      if (next <= s.docEnd && s.doc[next] == kCodeLinkMarker) {
        GotoLineNumber(v, next);
        return;
      }
      p = next;
      continue;
    }
    ++p;
  }
}

void JumpToMenu(Viewer& v, std::uint8_t menuChoice) {
  if (!HasMenu(v)) return;
  ViewerState& s = v.state;
  if (menuChoice != 0) {
    if (menuChoice <= v.globals.menuCount) GotoLineNumber(v, s.menuPos[menuChoice]);
    return;
  }
  // The first line that starts at or after the first menu marker.
  LineNumber i = 1;
  while (i <= s.lineCount && s.lineStart[i] < s.menuPos[1]) ++i;
  if (i >= s.lineCount) return;
  constexpr LineNumber kLinesAbove = kMenuRow - kBodyTopRow;
  const LineNumber markerLine = i - 1;
  ShowPageFrom(v, markerLine > kLinesAbove ? markerLine - kLinesAbove : 1);
}

}  // namespace dv
