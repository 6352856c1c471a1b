// The SVG renderer: colour runs merged along rows and down columns, text runs that blanks join,
// glyphs from code page 437, everything in the palette the terminal presenter uses.
#include "tools/screenshots/svg_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "screen/cp437.h"
#include "screen/pc_palette.h"
#include "platform/terminal/cell_look.h"

namespace dv::screenshots {

namespace {

constexpr std::uint32_t kMonoNormal = 0xAAAAAA;  // the light grey of a monochrome display
constexpr std::uint32_t kMonoBright = 0xFFFFFF;
constexpr std::uint32_t kMonoBlack = 0x000000;
constexpr int kCursorHeight = 2;  // an underline cursor at the bottom of its cell
// This goes unescaped into a double-quoted attribute, so it must not contain a double quote, an
// ampersand or a less-than sign.
constexpr const char* kFontFamily = "DejaVu Sans Mono, Menlo, Consolas, monospace";
constexpr int kFontSize = 15;

// The palette colour of a terminal colour number on a 16-colour terminal.
std::uint32_t RgbOfAnsi(int ansi) {
  for (const PcColour& c : kPcPalette)
    if (c.ansi == ansi) return c.rgb;
  return kMonoBlack;
}

std::string Hex(std::uint32_t rgb) {
  // Exactly enough room for a hash sign, six digits and the terminating zero. The mask below keeps
  // the number to six digits; a wider one would be cut off at its end.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
}

// Only element text passes through here, never an attribute value, so a double quote needs no
// escape. The comparison is made on the translated character, not on the raw byte.
void AppendGlyph(std::string& out, std::uint8_t byte) {
  const char32_t cp = Cp437ToUnicode(byte);
  switch (cp) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: AppendUtf8(out, cp);
  }
}

bool IsBlank(std::uint8_t byte) { return Cp437ToUnicode(byte) == U' '; }

// One background rectangle in cells; height grows while the rows below repeat the run.
struct Block {
  int column, row, width, height;
  std::uint32_t fill;
};

// Cuts each row into maximal runs of one background and returns those that differ from the
// dominant colour, which the caller must paint first over the whole picture. A run 20 columns wide
// repeated on five rows comes back as one block of height 5.
std::vector<Block> BackgroundBlocks(const ScreenPicture& p, std::uint32_t& dominant) {
  std::map<std::uint32_t, int> counts;
  std::array<std::uint32_t, kScreenCells> bg{};
  for (int i = 0; i < kScreenCells; ++i) {
    bg[i] = ColoursOf(p.screen.cells[i].attr, p.mono, p.brightBackground).bg;
    ++counts[bg[i]];
  }
  // The map is ordered by colour and max_element keeps the first maximum, so a tie goes to the
  // lowest colour value and the same screen gives the same output.
  dominant = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
             })->first;

  std::vector<Block> blocks;
  // Indices, not pointers, because push_back may move the blocks.
  std::vector<std::size_t> previousRow;  // blocks that end on the row above
  for (int row = 1; row <= kScreenRows; ++row) {
    std::vector<std::size_t> thisRow;
    for (int col = 1; col <= kScreenColumns;) {
      const std::uint32_t fill = bg[(row - 1) * kScreenColumns + col - 1];
      // Since end is a 1-based column, the same number used as a 0-based offset names the cell to
      // its right; that is the one the loop tests.
      int end = col;
      while (end < kScreenColumns && bg[(row - 1) * kScreenColumns + end] == fill) ++end;
      const int width = end - col + 1;
      if (fill != dominant) {
        // A block grows only if column, width and colour all match, so it stays a rectangle. A run
        // one column wider than the one above starts a new block.
        auto same = std::find_if(previousRow.begin(), previousRow.end(), [&](std::size_t i) {
          return blocks[i].column == col && blocks[i].width == width && blocks[i].fill == fill;
        });
        if (same != previousRow.end()) {
          ++blocks[*same].height;
          thisRow.push_back(*same);
        } else {
          blocks.push_back({col, row, width, 1, fill});
          thisRow.push_back(blocks.size() - 1);
        }
      }
      col = end + 1;
    }
    // A block not extended on this row drops out here, so a matching run after a gap starts a new
    // block.
    previousRow = std::move(thisRow);
  }
  return blocks;
}

// The background is not part of the look, so text of one colour stays one run across a change of
// background.
struct TextLook {
  std::uint32_t fill;
  bool underline, bold;
  bool operator==(const TextLook&) const = default;
};

void AppendRect(std::string& out, int x, int y, int width, int height, std::uint32_t fill) {
  out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
         Hex(fill) + "\"/>\n";
}

// Columns and rows are 1-based and lastColumn is included. Columns 3 to 7 on row 2 give x 18, y 28
// and a textLength of 45, which holds the run to the cell grid whatever the font's own advance is.
void AppendText(std::string& out, int row, int firstColumn, int lastColumn, const TextLook& look,
                const ScreenBuffer& screen) {
  const int count = lastColumn - firstColumn + 1;
  out += "<text x=\"" + std::to_string((firstColumn - 1) * kCellWidth) + "\" y=\"" +
         std::to_string((row - 1) * kCellHeight + kBaseline) + "\" textLength=\"" +
         std::to_string(count * kCellWidth) + "\" fill=\"" + Hex(look.fill) + "\"";
  if (look.underline) out += " text-decoration=\"underline\"";
  if (look.bold) out += " font-weight=\"bold\"";
  out += ">";
  for (int c = firstColumn; c <= lastColumn; ++c) AppendGlyph(out, screen.At(c, row).ch);
  out += "</text>\n";
}

// A run of one look; blanks inside it join it whatever their own look, unless underlined.
void AppendRowText(std::string& out, const ScreenPicture& p, int row) {
  int runStart = 0;  // 0: no run open
  int runLast = 0;   // the last column that shows something
  TextLook runLook{};
  // The extra step past the last column closes a run still open at the row's end.
  for (int col = 1; col <= kScreenColumns + 1; ++col) {
    bool shows = false;
    TextLook look{};
    if (col <= kScreenColumns) {
      const ScreenCell& cell = p.screen.At(col, row);
      const CellColours c = ColoursOf(cell.attr, p.mono, p.brightBackground);
      look = {c.fg, c.underline, c.bold};
      shows = !IsBlank(cell.ch) || c.underline;
    }
    // The run stays open but runLast does not move, so blanks are written only if more text of the
    // same look follows; trailing ones are dropped.
    if (!shows && col <= kScreenColumns) continue;
    // The column test matters on the extra step: its default look could equal a plain black run,
    // which would then be extended off the screen instead of written.
    if (runStart != 0 && col <= kScreenColumns && look == runLook) {
      runLast = col;
      continue;
    }
    if (runStart != 0) AppendText(out, row, runStart, runLast, runLook, p.screen);
    runStart = col;
    runLast = col;
    runLook = look;
  }
}

}  // namespace

CellColours ColoursOf(std::uint8_t attr, bool mono, bool brightBackground) {
  const CellLook look = LookOf(attr, mono, brightBackground, ColourDepth::Sixteen);
  CellColours c;
  c.underline = look.underline;
  c.bold = look.bold;
  if (!mono) {
    c.fg = RgbOfAnsi(look.fg);
    c.bg = RgbOfAnsi(look.bg);
    return c;
  }
  c.fg = look.bold ? kMonoBright : kMonoNormal;
  c.bg = kMonoBlack;
  if (look.reverse) {
    c.bg = kMonoNormal;
    c.fg = kMonoBlack;
  }
  // This must come after the reverse case, so that hidden text takes the final background.
  if (look.blank) c.fg = c.bg;
  return c;
}

// SVG paints in document order, so the full background comes first, then the blocks, the text and
// the cursor.
std::string RenderSvg(const ScreenPicture& p) {
  const std::string w = std::to_string(kPictureWidth), h = std::to_string(kPictureHeight);
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" role=\"img\" aria-labelledby=\"title desc\">\n";
  out += "<title id=\"title\">";
  AppendEscaped(out, p.title);
  out += "</title>\n<desc id=\"desc\">";
  AppendEscaped(out, p.description);
  out += "</desc>\n";

  std::uint32_t dominant = 0;
  const std::vector<Block> blocks = BackgroundBlocks(p, dominant);
  AppendRect(out, 0, 0, kPictureWidth, kPictureHeight, dominant);
  for (const Block& b : blocks)
    AppendRect(out, (b.column - 1) * kCellWidth, (b.row - 1) * kCellHeight, b.width * kCellWidth,
               b.height * kCellHeight, b.fill);

  // Both settings keep runs of blanks from collapsing, which would shift the text after them.
  out += "<g font-family=\"" + std::string(kFontFamily) + "\" font-size=\"" +
         std::to_string(kFontSize) + "\" xml:space=\"preserve\" style=\"white-space:pre\">\n";
  for (int row = 1; row <= kScreenRows; ++row) AppendRowText(out, p, row);
  out += "</g>\n";

  // A cursor outside the screen is left out, and its cell is never looked up.
  if (p.cursorVisible && p.cursorColumn >= 1 && p.cursorColumn <= kScreenColumns &&
      p.cursorRow >= 1 && p.cursorRow <= kScreenRows) {
    const ScreenCell& cell = p.screen.At(p.cursorColumn, p.cursorRow);
    const CellColours c = ColoursOf(cell.attr, p.mono, p.brightBackground);
    AppendRect(out, (p.cursorColumn - 1) * kCellWidth,
               p.cursorRow * kCellHeight - kCursorHeight, kCellWidth, kCursorHeight, c.fg);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace dv::screenshots
