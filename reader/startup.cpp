// Reader start-up: adapter class, colours, the header line, the line and menu tables, the title
// bar, the first page; then the key loop.
#include "reader/startup.h"

#include <algorithm>
#include <string>

#include "dialogue/status_bar.h"
#include "reader/colour_schemes.h"
#include "reader/key_loop.h"
#include "reader/page_view.h"
#include "screen/cursor.h"
#include "screen/numbers.h"
#include "screen/screen_layer.h"

namespace dv {

namespace {

// A damaged docLength is clamped to 1 .. 10000: 0 reads as 1 (an empty document, as 1 is) and
// anything above 10000 as 10000, so nothing past the block is read.
std::uint16_t SafeDocLength(const DocumentImageView& image) {
  return std::clamp<std::uint16_t>(image.DocLength(), 1, kDocTextSize);
}

}  // namespace

void ApplyColourParameter(Viewer& v) {
  if (ArgumentCount(v.con) != 1) return;
  v.state.paramText = ArgumentText(v.con, 1);
  v.globals.colourParameter = TextToNumber(v.state.paramText, v.globals.parseCode);
  if (v.globals.parseCode != 0 || v.globals.colourParameter < 0 || v.globals.colourParameter > 18) {
    TextChannel& out = v.con.standardOutput;
    WriteLineEnd(v.con, out);
    WriteText(v.con, out, "Valid colours 0..");
    WriteNumber(v.con, out, 18);
    WriteLineEnd(v.con, out);
    // A usage error, not a success: the exit code tells the shell.
    ExitProgram(v.con, 2);
  }
  SetColourScheme(v.globals, static_cast<std::uint8_t>(v.globals.colourParameter));
}

void ScanHeader(Viewer& v) {
  ViewerState& s = v.state;
  s.bodyStart = 1;
  const std::uint8_t flag = s.doc[1];
  if (!IsHeaderFlag(flag) || s.docEnd < 1) return;
  // A header line without a line end (a damaged image) takes the whole document.
  DocPosition p = 1;
  while (p <= s.docEnd && s.doc[p] != kCodeLineEnd) ++p;
  s.bodyStart = p + 1;
  v.globals.printToFileAllowed = flag == 'f';
  v.globals.printToPrinterAllowed = flag == 'p';
}

void BuildLineTable(Viewer& v) {
  ViewerState& s = v.state;
  const bool extended = !v.extended.text.empty();
  // The image block's document has at most 6998 lines, which its table holds with its two end
  // entries; a damaged block with more ends with its line 6998: docEnd moves back to that
  // line's line end, so that Find and printing see the same document as the page.
  const std::uint32_t maxLines = extended ? 0xFFFFFFFFu - 3 : kMaxBodyLines;
  s.lineStart.Build(s.doc.text, s.bodyStart, s.docEnd, maxLines,
                    extended ? kExtendedLineTableSentinel : kLineTableSentinel, v.extended.lineEnds);
  s.lineCount = s.lineStart.Count();
  s.scanPos = s.docEnd + 1;
  // The menu: the first markers in body lines 1 .. 99.
  LineNumber line = 1;
  for (DocPosition p = s.bodyStart; p <= s.docEnd && line <= kMenuLines; ++p) {
    const std::uint8_t c = s.doc[p];
    if (c == kCodeLineEnd) {
      ++line;
    } else if (c == kCodeLinkMarker && v.globals.menuCount < kMenuEntries) {
      ++v.globals.menuCount;
      s.menuPos[v.globals.menuCount] = p;
    }
  }
  // The widest line number the indicator shows: the bottom row of the last page, past the end.
  v.globals.positionWidth = static_cast<std::uint8_t>(
      std::max<std::size_t>(4, std::to_string(std::uint64_t{s.lineCount} + kBodyLines - 1).size()));
}

void DrawTitleBar(Viewer& v) {
  ViewerState& s = v.state;
  if (s.bodyStart <= 1) return;
  s.column = 1;
  const std::uint8_t attr = v.globals.barAttr;
  for (DocPosition p = 2; p + 2 <= s.bodyStart; ++p) {
    if (s.column >= kScreenColumns) break;  // column 80 is always a blank
    const std::uint8_t c = s.doc[p];
    if (c == kCodeTab) {
      // The blanks run up to column 80 at most; the bar never spills into the page.
      const int width = std::min(8, kScreenColumns + 1 - s.column);
      FastWrite(v.con, s.column, 1, attr, MakeFill(' ', width));
      s.column = static_cast<std::uint16_t>(s.column + 8);
    } else {
      const char glyph = static_cast<char>(c);
      FastWrite(v.con, s.column, 1, attr, std::string_view(&glyph, 1));
      ++s.column;
    }
  }
  if (s.column <= kScreenColumns)
    FastWrite(v.con, s.column, 1, attr, MakeFill(' ', kScreenColumns + 1 - s.column));
}

void StartReader(Viewer& v) {
  ViewerState& s = v.state;
  Console& con = v.con;
  const bool extended = !v.extended.text.empty();
  s.doc = extended ? DocPositions{v.extended.text.data(), static_cast<std::uint32_t>(v.extended.text.size())}
                   : DocPositions{v.image.DocText(), kDocTextSize};
  v.globals.searchText.clear();
  s.savedAttr = con.currentAttr;
  SetTextMode80(con);
  if (!IsColour(con)) {
    v.globals.adapterClass = 1;
  } else if (!IsEgaVga(con)) {
    v.globals.adapterClass = 2;
  } else {
    v.globals.adapterClass = 3;
  }
  SetBrightBackground(con, v.globals.adapterClass);
  if (IsColour(con)) {
    v.globals.normalAttr = v.image.NormalAttr();
    v.globals.highlightAttr = v.image.HighlightAttr();
    v.globals.barAttr = v.image.BarAttr();
  } else {
    SetColourScheme(v.globals, 0);
  }
  ApplyColourParameter(v);
  CursorOff(con);
  s.pageLength = 66;
  v.globals.insertMode = true;
  v.globals.leftMargin = v.image.LeftMargin();
  s.docEnd = extended ? s.doc.size : SafeDocLength(v.image) - 1u;
  ScanHeader(v);
  s.drawPos = s.bodyStart;
  BuildLineTable(v);
  v.ForgetTextPages();
  // Repeat before any successful search starts from the top of the body.
  s.lastMatchPos = s.bodyStart - 1;
  v.globals.inputResult = 0;
  DrawTitleBar(v);
  ShowStatusBar(v);
  s.bottomLine = 0;
  RedrawPage(v);
}

void RunReader(Viewer& v) {
  StartReader(v);
  RunKeyLoop(v);
}

}  // namespace dv
