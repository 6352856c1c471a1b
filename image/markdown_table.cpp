// Table layout: one line per row between rules; cells stay on one line.
#include "image/markdown_table.h"

#include <algorithm>
#include <string>

#include "image/markdown_inline.h"

namespace dv {

namespace {

// Draws a table as lines of glyphs in two passes. The first lays out all cells and keeps them,
// since a column's width is known only when its widest cell is; the second pads the cells and sets
// them between vertical bars and rules. The width is checked in between, so a table that is too
// wide yields an error and no lines at all.
struct Rule {
  std::uint8_t left, middle, right;
};
constexpr Rule kTop = {0xDA, 0xC2, 0xBF};     // ┌ ┬ ┐
constexpr Rule kMiddle = {0xC3, 0xC5, 0xB4};  // ├ ┼ ┤
constexpr Rule kBottom = {0xC0, 0xC1, 0xD9};  // └ ┴ ┘
constexpr std::uint8_t kHorizontal = 0xC4;    // ─
constexpr std::uint8_t kVertical = 0xB3;      // │

struct Row {
  std::vector<GlyphRun> cells;
  std::uint32_t line = 0;
  bool header = false;
};

void Put(GlyphRun& run, std::uint8_t byte, int count = 1) {
  Glyph g;
  g.byte = byte;
  for (int i = 0; i < count; ++i) run.push_back(g);
}

// A cell's glyphs on one line: hard breaks and runs of blanks become one blank.
GlyphRun CellGlyphs(MarkdownLayout& m, cmark_node* cell, std::uint8_t style) {
  GlyphRun raw;
  LayInlines(m, cell, raw, style);
  GlyphRun out;
  for (Glyph g : raw) {
    if (g.kind == GlyphKind::Blank || g.kind == GlyphKind::Break) {
      // Drops leading blanks and folds a blank into the one before it.
      if (out.empty() || out.back().byte == ' ') continue;
      g.kind = GlyphKind::Char;
      g.byte = ' ';
      // The blank keeps only the cell's own style: bold in a header, no underline from a code
      // span.
      g.style &= style;
    }
    out.push_back(g);
  }
  while (!out.empty() && out.back().kind == GlyphKind::Char && out.back().byte == ' ') out.pop_back();
  return out;
}

GlyphRun RuleLine(const Rule& r, const std::vector<int>& widths) {
  GlyphRun run;
  Put(run, r.left);
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // The 2 is for the blank on either side of a cell, so the joints stand exactly over the
    // vertical bars.
    Put(run, kHorizontal, widths[c] + 2);
    Put(run, c + 1 < widths.size() ? r.middle : r.right);
  }
  return run;
}

}  // namespace

std::vector<LaidLine> LayTable(MarkdownLayout& m, cmark_node* table, int width) {
  const std::string align = TableAlignments(table);
  std::vector<Row> rows;
  for (cmark_node* r = FirstChild(table); r != nullptr; r = Next(r)) {
    Row row;
    row.line = StartLine(r);
    row.header = IsHeaderRow(r);
    for (cmark_node* c = FirstChild(r); c != nullptr; c = Next(c))
      row.cells.push_back(CellGlyphs(m, c, row.header ? kStyleBold : 0));
    rows.push_back(std::move(row));
  }
  // Rows may have more or fewer cells than the table has alignments; the largest number counts.
  std::size_t columns = align.size();
  for (const Row& r : rows) columns = std::max(columns, r.cells.size());
  // At least 1, so a column of empty cells still has a width.
  std::vector<int> widths(columns, 1);
  for (const Row& r : rows) {
    for (std::size_t c = 0; c < r.cells.size(); ++c) widths[c] = std::max(widths[c], RunWidth(r.cells[c]));
  }
  // One column for the left bar, then each cell's width plus two blanks and a bar: widths 3 and 5
  // make 1 + 6 + 8 = 15.
  int total = 1;
  for (const int w : widths) total += w + 3;
  if (total > width) {
    m.Error(StartLine(table), m.CharColumn(StartLine(table), StartColumn(table)),
            "the table is " + std::to_string(total) + " columns wide; at most " +
                std::to_string(width) + " fit here");
    return {};
  }
  std::vector<LaidLine> out;
  const std::uint32_t first = StartLine(table);
  out.push_back({RuleLine(kTop, widths), first});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    GlyphRun line;
    Put(line, kVertical);
    for (std::size_t c = 0; c < columns; ++c) {
      // A short row is filled up with empty cells, so its bars still line up.
      const GlyphRun cell = c < r.cells.size() ? r.cells[c] : GlyphRun();
      const int space = widths[c] - RunWidth(cell);
      const char a = c < align.size() ? align[c] : 0;
      // When centring, the odd column goes to the right: a space of 3 gives 1 before and 2 after,
      // besides the fixed blanks. Anything but 'r' and 'c' is set left.
      const int before = a == 'r' ? space : a == 'c' ? space / 2 : 0;
      Put(line, ' ', 1 + before);
      line.insert(line.end(), cell.begin(), cell.end());
      Put(line, ' ', 1 + space - before);
      Put(line, kVertical);
    }
    out.push_back({std::move(line), r.line});
    // Without a row below the header the bottom rule follows directly, and no middle rule is
    // drawn.
    if (r.header && i + 1 < rows.size()) out.push_back({RuleLine(kMiddle, widths), r.line});
  }
  // The bottom rule belongs to the file line of the last line drawn; the top rule is already in
  // out, so back() is valid even without rows.
  out.push_back({RuleLine(kBottom, widths), out.back().sourceLine});
  return out;
}

}  // namespace dv
