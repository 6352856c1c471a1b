// Find and Repeat: ask for a text, search the body for it ignoring the case of a..z and passing
// over the hidden markup, bring the match's line into view and repaint the match.
#include "reader/find.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dialogue/input_field.h"
#include "dialogue/questions.h"
#include "dialogue/status_bar.h"
#include "reader/markup_walk.h"
#include "reader/page_view.h"
#include "screen/screen_layer.h"

namespace dv {

namespace {

constexpr std::string_view kFindPrompt = "Find: ";
constexpr std::string_view kSearchingText = "Searching . . . ";
constexpr std::string_view kNotFoundText = "    NOT FOUND  ";
constexpr std::uint8_t kSearchingAttr = Attr(15, 1);
constexpr std::uint8_t kColourMatchAttr = Attr(10, 1);
constexpr std::uint8_t kMonoMatchAttr = Attr(0, 7);
constexpr int kFieldColumn = 7;
constexpr int kMatchRow = 12;  // the row a match's line is brought to below the first lines

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(UpperChar(static_cast<std::uint8_t>(c)));
  return upper;
}

// Scans forward from the position after scanPos for searchPattern. On a match, scanPos is its
// last character, matchStart its first and searching false. Style codes and markers inside a
// word never break a match; after any other mismatch the comparison starts again at the
// character after the first one of the failed partial match, so no occurrence is missed.
void MatchForward(Viewer& v) {
  ViewerState& s = v.state;
  const std::string& pattern = v.globals.searchPattern;
  while (s.searching && s.scanPos < s.docEnd) {
    ++s.scanPos;
    s.scanPos = PastMarkers(s.doc, s.scanPos, s.docEnd);
    if (s.scanPos > s.docEnd) break;
    const std::uint8_t c = s.doc[s.scanPos];
    if (UpperChar(c) == static_cast<std::uint8_t>(pattern[s.matchIndex - 1])) {
      if (s.matchIndex == 1) s.matchStart = s.scanPos;
      ++s.matchIndex;
      if (s.matchIndex > s.patternLength) s.searching = false;
    } else if (!IsStyleCode(c) && s.matchIndex > 1) {
      s.scanPos = s.matchStart;
      s.matchIndex = 1;
    }
  }
}

// The number of the line that holds position p (p lies in the body).
std::uint16_t LineOf(const ViewerState& s, std::uint16_t p) {
  const auto* first = s.lineStart.data() + 1;
  const auto* last = s.lineStart.data() + s.lineCount + 1;
  const auto* after = std::upper_bound(first, last, p);
  return static_cast<std::uint16_t>(std::max<std::ptrdiff_t>(1, after - s.lineStart.data() - 1));
}

void ShowFoundPage(Viewer& v) {
  ViewerState& s = v.state;
  s.lastMatchPos = s.scanPos;
  s.foundLine = LineOf(s, s.scanPos);
  s.bottomLine = static_cast<std::uint16_t>(s.foundLine >= 11 ? s.foundLine - 11 : 0);
  s.drawPos = s.lineStart[s.bottomLine + 1];
  RedrawPage(v);
  ShowPosition(v);
  HighlightMatch(v, IsColour(v.con) ? kColourMatchAttr : kMonoMatchAttr);
}

}  // namespace

void FindText(Viewer& v) {
  ViewerState& s = v.state;
  const bool repeat = s.key == 'R';
  if (!repeat) {
    ShowPrompt(v, kFindPrompt);
    std::string text = EditField(v, kFieldColumn, 25, v.globals.searchText,
                                 static_cast<int>(kSearchTextMax), v.globals.inputResult);
    if (text.size() > kSearchTextMax) text.resize(kSearchTextMax);
    v.globals.searchText = text;
    ShowStatusBar(v);
  }
  if (v.globals.searchText.empty() || v.globals.inputResult == 0) return;
  s.patternLength = static_cast<std::uint8_t>(v.globals.searchText.size());
  v.globals.searchPattern = UpperText(v.globals.searchText);
  s.matchIndex = 1;
  s.scanPos = repeat ? s.lastMatchPos : static_cast<std::uint16_t>(s.bodyStart - 1);
  s.searching = true;
  FastWrite(v.con, 1, 25, kSearchingAttr, kSearchingText);
  MatchForward(v);
  ShowStatusBar(v);
  ShowPosition(v);
  if (s.searching) {
    FlashMessage(v, kNotFoundText);
    return;
  }
  ShowFoundPage(v);
}

void HighlightMatch(Viewer& v, std::uint8_t matchAttr) {
  ViewerState& s = v.state;
  // The column where the page view drew the match's first character.
  int column = v.globals.leftMargin + 1;
  std::uint16_t p = s.lineStart[s.foundLine];
  while (p < s.matchStart && p <= s.docEnd) {
    const std::uint8_t c = s.doc[p];
    if (c == kCodeLinkMarker) {
      p = PastMarkers(s.doc, p, s.docEnd);
      continue;
    }
    if (c == kCodeTab) {
      column += 8;
    } else if (!IsStyleCode(c)) {
      ++column;
    }
    ++p;
  }
  const int row = s.foundLine + 1 < kMatchRow ? s.foundLine + 1 : kMatchRow;
  // inputResult doubles as the highlighted row: never 0, so it also tells a later Repeat that the
  // last search went ahead.
  v.globals.inputResult = static_cast<std::uint16_t>(row);
  // Repaint the match's visible characters, passing over style codes and markers inside it.
  std::size_t painted = 0;
  p = s.matchStart;
  while (painted < v.globals.searchText.size() && p <= s.docEnd) {
    p = PastMarkers(s.doc, p, s.docEnd);
    if (p > s.docEnd) break;
    const std::uint8_t c = s.doc[p++];
    if (IsStyleCode(c)) continue;
    if (column <= kScreenColumns) {
      const char glyph = static_cast<char>(c);
      FastWrite(v.con, column, row, matchAttr, std::string_view(&glyph, 1));
    }
    ++column;
    ++painted;
  }
}

}  // namespace dv
