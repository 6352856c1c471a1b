// What laying a Markdown document out for the reader's screen works with: glyphs with their
// styles and source places, the lines made of them, and the state shared by the block, inline
// and table layout (headings and their anchors, link uses, messages, counts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/converted_document.h"

namespace dv {

// Styles of a glyph; each is one pair of the reader's style codes.
enum : std::uint8_t {
  kStyleBold = 1,       // strong emphasis and headings: bold on / off
  kStyleItalic = 2,     // emphasis: italic on / off
  kStyleUnderline = 4,  // code spans: underline on / off
};

enum class GlyphKind : std::uint8_t {
  Char,   // one code page 437 byte
  Blank,  // a blank where a line may break; folded with its neighbours
  Break,  // a hard line break
  Label,  // the label digit of internal link `link`, chosen once the lines are known
};

struct Glyph {
  GlyphKind kind = GlyphKind::Char;
  std::uint8_t byte = ' ';
  std::uint8_t style = 0;
  std::uint32_t link = 0;  // Label: index into MarkdownLayout::links
  bool address = false;    // part of a link's address, which may be broken where it is too wide
  std::uint32_t line = 0;  // where it stands in the file (0: not known)
  std::uint32_t column = 0;
};
using GlyphRun = std::vector<Glyph>;

// One screen line: its glyphs (Char and Label only) and the file line it comes from.
struct LaidLine {
  GlyphRun glyphs;
  std::uint32_t sourceLine = 0;
};

// An internal link: the heading it leads to, and where it is written.
struct MdLink {
  std::size_t heading = 0;
  std::uint32_t line = 0, column = 0;
  bool menu = false;  // an entry of the table of contents that becomes the menu
};

struct MdCounted {
  std::string one, many;  // what is counted, singular and plural
  std::string action;     // the warning, "%" standing for the count and the kind
  std::size_t count = 0;
  std::uint32_t line = 0, column = 0;  // the first one
};

struct MarkdownLayout {
  int width = 80;                      // columns for a line (80 less the margin)
  std::string_view source;             // the file, UTF-8
  std::vector<std::size_t> lineStarts; // byte index of every file line
  std::vector<std::string> slugs;      // every heading's anchor, in file order
  std::vector<std::size_t> headingLine;  // the laid line each heading leads to
  std::size_t headingsLaid = 0;
  std::vector<MdLink> links;
  std::vector<LaidLine> lines;
  std::vector<SourceError> errors, warnings;
  std::vector<MdCounted> counted;      // raw HTML dropped, characters transliterated
  std::uint32_t blockLine = 1;         // where the block being laid out starts

  // A fault at a place; where cmark kept none, at the start of the block.
  void Error(std::uint32_t line, std::uint32_t column, std::string message) {
    if (line == 0) line = blockLine, column = 1;
    errors.push_back({line, column, std::move(message)});
  }
  // Counts one more of a kind; the first is where the one warning will point.
  void Count(std::string_view one, std::string_view many, std::string_view action,
             std::uint32_t line, std::uint32_t column);
  // The character column of a byte column of a file line.
  std::uint32_t CharColumn(std::uint32_t line, std::uint32_t byteColumn) const;
  // A file line without its line end; empty for a line the file does not have.
  std::string_view SourceLine(std::uint32_t line) const;
};

// Appends the UTF-8 text as glyphs of the style, starting at the file's line and character
// column; blanks and tabs become Blank glyphs. Characters without a code page 437 form are
// transliterated (and counted) or reported.
void AppendText(MarkdownLayout& m, GlyphRun& run, std::string_view utf8, std::uint8_t style,
                std::uint32_t line, std::uint32_t column, bool blanksBreak = true);

// The width of a run on the screen (every glyph but Break counts one column).
int RunWidth(const GlyphRun& run);

// Breaks a run into lines of at most `width` columns at its blanks and hard breaks. Blanks are
// folded and dropped at line ends. A word wider than the width is reported as an error.
std::vector<GlyphRun> FlowRun(MarkdownLayout& m, const GlyphRun& run, int width,
                              std::uint32_t fallbackLine);

}  // namespace dv
