// The document body as plain UTF-8 text, drawn by the page view's rules, for docview's output
// when it is not a terminal. Guards against a damaged image as start-up does.
#include "reader/plain_text.h"

#include "reader/markup_walk.h"
#include "screen/cp437.h"

namespace dv {

namespace {

constexpr int kColumns = 80;

// One body line from p as the page shows it: the left margin, glyphs, tabs as 8 blanks, no
// markup, cut at column 80. A line with nothing to show stays empty (no margin). Returns the
// position after the line's end.
std::uint32_t AppendLine(const DocPositions& doc, std::uint32_t p, std::uint32_t docEnd,
                         int leftMargin, std::string& out) {
  std::string text;
  int column = 1 + leftMargin;
  while (p <= docEnd && doc[p] != kCodeLineEnd) {
    if (doc[p] == kCodeLinkMarker) {
      p = PastMarkers(doc, p, docEnd);
      continue;
    }
    const std::uint8_t c = doc[p++];
    if (IsStyleCode(c) || column > kColumns) continue;
    if (c == kCodeTab) {
      const int width = column + 8 > kColumns + 1 ? kColumns + 1 - column : 8;
      text.append(static_cast<std::size_t>(width), ' ');
      column += 8;
    } else {
      AppendUtf8(text, Cp437ToUnicode(c));
      ++column;
    }
  }
  if (!text.empty()) out.append(static_cast<std::size_t>(leftMargin), ' ');
  out += text;
  out += '\n';
  return p + 1;
}

// The body of the document at positions 1 .. docEnd, at most maxLines lines.
std::string PlainBody(const DocPositions& doc, std::uint32_t docEnd, std::uint8_t leftMargin,
                      std::uint32_t maxLines) {
  const int margin = leftMargin < kColumns ? leftMargin : kColumns;
  std::uint32_t p = 1;
  if (docEnd >= 1 && IsHeaderFlag(doc[1])) {
    while (p <= docEnd && doc[p] != kCodeLineEnd) ++p;
    ++p;
  }
  std::string out;
  for (std::uint32_t line = 1; p <= docEnd && line <= maxLines; ++line)
    p = AppendLine(doc, p, docEnd, margin, out);
  return out;
}

}  // namespace

std::string PlainTextOf(const DocumentImageView& image) {
  std::uint32_t docLength = image.DocLength();
  if (docLength < 1) docLength = 1;
  if (docLength > kDocTextSize) docLength = kDocTextSize;
  return PlainBody(DocPositions{image.DocText(), kDocTextSize}, docLength - 1, image.LeftMargin(),
                   kMaxBodyLines);
}

std::string PlainTextOf(std::span<const std::uint8_t> text, std::uint8_t leftMargin) {
  const auto size = static_cast<std::uint32_t>(text.size());
  return PlainBody(DocPositions{text.data(), size}, size, leftMargin, size);
}

}  // namespace dv
