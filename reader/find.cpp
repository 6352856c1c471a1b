// Find and Repeat: ask for a text, search the body for it ignoring the case of a..z and passing
// over the hidden markup, bring the match's line into view and repaint the match.
#include "reader/find.h"

#include <algorithm>
#include <cstring>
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
// The row a match's line is brought to, unless it is among the first lines.
constexpr LineNumber kMatchRow = 12;
constexpr LineNumber kLinesAboveMatch = kMatchRow - kBodyTopRow;

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(UpperChar(static_cast<std::uint8_t>(c)));
  return upper;
}

// Where a match can begin: the first position after `from`, up to docEnd, that holds the
// pattern's first character in either case or a link marker (whose digits must be passed over
// as a whole); docEnd + 1 when there is none. Every other byte leaves a search that has matched
// nothing yet as it is. One memchr stream for each byte looked for, each moved on only when
// passed, so the text is read a few times at memchr's speed, never byte by byte.
class MatchStarts {
 public:
  MatchStarts(const DocPositions& doc, DocPosition docEnd, std::uint8_t first)
      : doc_(doc), docEnd_(std::min(docEnd, doc.size)) {
    const std::uint8_t lower = first >= 'A' && first <= 'Z' ? static_cast<std::uint8_t>(first + 32) : first;
    const std::uint8_t wanted[] = {first, lower, kCodeLinkMarker};
    for (const std::uint8_t b : wanted)
      if (std::find(bytes_, bytes_ + count_, b) == bytes_ + count_) bytes_[count_++] = b;
  }

  DocPosition After(DocPosition from) {
    DocPosition best = docEnd_ + 1;
    for (std::size_t i = 0; i < count_; ++i) {
      if (next_[i] <= from) next_[i] = Find(bytes_[i], from + 1);
      best = std::min(best, next_[i]);
    }
    return best;
  }

 private:
  DocPosition Find(std::uint8_t b, DocPosition from) const {
    if (from > docEnd_) return docEnd_ + 1;
    const void* hit = std::memchr(doc_.text + from - 1, b, docEnd_ - from + 1);
    return hit == nullptr ? docEnd_ + 1
                          : static_cast<DocPosition>(static_cast<const std::uint8_t*>(hit) - doc_.text + 1);
  }

  const DocPositions& doc_;
  DocPosition docEnd_;
  std::uint8_t bytes_[3] = {};
  DocPosition next_[3] = {};
  std::size_t count_ = 0;
};

// Scans forward from the position after scanPos for searchPattern. On a match, scanPos is its
// last character, matchStart its first and searching false. Style codes and markers inside a
// word never break a match; after any other mismatch the comparison starts again at the
// character after the first one of the failed partial match, so no occurrence is missed.
void MatchForward(Viewer& v) {
  ViewerState& s = v.state;
  const std::string& pattern = v.globals.searchPattern;
  MatchStarts starts(s.doc, s.docEnd, static_cast<std::uint8_t>(pattern[0]));
  while (s.searching && s.scanPos < s.docEnd) {
    // Nothing matched yet: straight to the next byte that can begin a match.
    if (s.matchIndex == 1) s.scanPos = starts.After(s.scanPos) - 1;
    if (s.scanPos >= s.docEnd) break;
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

void ShowFoundPage(Viewer& v) {
  ViewerState& s = v.state;
  s.lastMatchPos = s.scanPos;
  s.foundLine = s.lineStart.LineOf(s.scanPos);
  ShowPageFrom(v, s.foundLine > kLinesAboveMatch ? s.foundLine - kLinesAboveMatch : 1);
  ShowPosition(v);
  HighlightMatch(v, IsColour(v.con) ? kColourMatchAttr : kMonoMatchAttr);
}

}  // namespace

void FindText(Viewer& v) {
  ViewerState& s = v.state;
  const bool repeat = s.key == 'R';
  if (!repeat) {
    ShowPrompt(v, kFindPrompt);
    std::string text = EditField(v, kFieldColumn, kStatusRow, v.globals.searchText,
                                 static_cast<int>(kSearchTextMax), v.globals.inputResult);
    if (text.size() > kSearchTextMax) text.resize(kSearchTextMax);
    v.globals.searchText = text;
    ShowStatusBar(v);
  }
  if (v.globals.searchText.empty() || v.globals.inputResult == 0) return;
  s.patternLength = static_cast<std::uint8_t>(v.globals.searchText.size());
  v.globals.searchPattern = UpperText(v.globals.searchText);
  s.matchIndex = 1;
  s.scanPos = repeat ? s.lastMatchPos : s.bodyStart - 1;
  s.searching = true;
  FastWrite(v.con, 1, kStatusRow, kSearchingAttr, kSearchingText);
  MatchForward(v);
  v.ForgetTextPages();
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
  DocPosition p = s.lineStart[s.foundLine];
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
  const int row = static_cast<int>(s.foundLine > kLinesAboveMatch ? kMatchRow
                                                                  : kBodyTopRow + s.foundLine - 1);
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
