// Markdown text as glyphs: UTF-8 to code page 437 with transliteration, and the greedy flow of
// a run of glyphs into lines of the screen's width.
#include <algorithm>
#include <optional>

#include "image/document_image.h"
#include "image/markdown_layout.h"
#include "image/transliteration.h"
#include "image/utf8_text.h"
#include "screen/cp437.h"

namespace dv {

namespace {

// The reader takes these bytes as codes, so their glyphs cannot stand in the text.
bool IsMarkupGlyph(std::uint8_t b) {
  // AppendText asks this after the code page lookup: a character whose byte is taken is
  // transliterated if possible, else reported.
  return IsStyleCode(b) || b == kCodeLineEnd || b == kCodeTab || b == kCodeLinkMarker;
}

bool IsBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r'; }

}  // namespace

void MarkdownLayout::Count(std::string_view one, std::string_view many, std::string_view action,
                           std::uint32_t line, std::uint32_t column) {
  for (MdCounted& c : counted) {
    // The singular form alone is the key; the other words and the place stay those of the first
    // call.
    if (c.one == one) {
      ++c.count;
      return;
    }
  }
  if (line == 0) line = blockLine, column = 1;
  counted.push_back({std::string(one), std::string(many), std::string(action), 1, line, column});
}

std::uint32_t MarkdownLayout::CharColumn(std::uint32_t line, std::uint32_t byteColumn) const {
  // What cannot be looked up is handed back unchanged, so a column of 0 stays 0, the mark for an
  // unknown place.
  if (line == 0 || line > lineStarts.size() || byteColumn == 0) return byteColumn;
  const std::size_t start = lineStarts[line - 1];
  // byteColumn counts from 1, so the bytes before it end at start + byteColumn - 1. If a line
  // starts with a two-byte letter and a blank, byte column 4 becomes character column 3.
  const std::size_t end = std::min(source.size(), start + byteColumn - 1);
  std::uint32_t column = 1;
  for (std::size_t i = start; i < end; ++i) {
    if ((static_cast<std::uint8_t>(source[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

std::string_view MarkdownLayout::SourceLine(std::uint32_t line) const {
  if (line == 0 || line > lineStarts.size()) return {};
  const std::size_t start = std::min(lineStarts[line - 1], source.size());
  // A line runs up to the start of the next, the last one to the end of the file; the line end is
  // then trimmed off.
  std::size_t end = line < lineStarts.size() ? lineStarts[line] : source.size();
  while (end > start && (source[end - 1] == '\n' || source[end - 1] == '\r')) --end;
  return source.substr(start, end - start);
}

void AppendText(MarkdownLayout& m, GlyphRun& run, std::string_view utf8, std::uint8_t style,
                std::uint32_t line, std::uint32_t column, bool blanksBreak) {
  for (std::size_t i = 0; i < utf8.size();) {
    Decoded d = DecodeUtf8(utf8, i);
    // The length of 1 also keeps the loop moving, as a length of 0 would leave i in place for
    // good.
    if (d.length == 0) d = {0xFFFD, 1};  // cmark has replaced invalid UTF-8 already
    i += d.length;
    Glyph g;
    g.style = style;
    g.line = line;
    g.column = column;
    // An unknown column must stay 0 and not turn into a real-looking one.
    if (column != 0) ++column;
    if (IsBlank(d.cp)) {
      // As a Char the glyph keeps its default byte, a blank, and FlowRun does not break the line
      // there.
      g.kind = blanksBreak ? GlyphKind::Blank : GlyphKind::Char;
      run.push_back(g);
      continue;
    }
    if (d.cp < 0x80) {
      // Control characters would reach the reader as codes, so they become blanks, at which no
      // line is broken.
      g.byte = static_cast<std::uint8_t>(d.cp < 0x20 || d.cp == 0x7F ? ' ' : d.cp);
      run.push_back(g);
      continue;
    }
    const std::optional<std::uint8_t> b = UnicodeToCp437(d.cp);
    if (b && !IsMarkupGlyph(*b)) {
      g.byte = *b;
      run.push_back(g);
    } else if (const std::optional<Transliteration> ascii = TransliterationOf(d.cp)) {
      // Each ASCII character is a glyph of its own with the same source place, while the character
      // is counted once.
      for (const char a : ascii->ascii) {
        g.byte = static_cast<std::uint8_t>(a);
        run.push_back(g);
      }
      m.Count(ascii->kind, ascii->kinds, "wrote % as ASCII", g.line, g.column);
    } else if (b) {
      m.Error(g.line, g.column, CodePointName(d.cp) +
                                    " is the glyph of a byte the reader takes as markup, so it "
                                    "cannot be shown in the text");
    } else {
      m.Error(g.line, g.column, CodePointName(d.cp) + " has no code page 437 form");
    }
  }
}

int RunWidth(const GlyphRun& run) {
  return static_cast<int>(std::count_if(run.begin(), run.end(), [](const Glyph& g) {
    return g.kind != GlyphKind::Break;
  }));
}

std::vector<GlyphRun> FlowRun(MarkdownLayout& m, const GlyphRun& run, int width,
                              std::uint32_t fallbackLine) {
  // There is one line from the start, so lines.back() is valid throughout and an empty run gives
  // one empty line.
  std::vector<GlyphRun> lines(1);
  GlyphRun word;
  bool blankBefore = false;  // a blank stands between the line so far and the word
  // Puts the collected word on the last line or on a new one, then clears it for the next.
  const auto placeWord = [&]() {
    if (word.empty()) return;
    const int lineWidth = RunWidth(lines.back());
    const int wordWidth = RunWidth(word);
    // One address glyph is enough, so punctuation that touches the address is cut along with it.
    const bool address = std::any_of(word.begin(), word.end(), [](const Glyph& g) { return g.address; });
    if (wordWidth > width && address) {  // an address is no word of the text: it is broken
      if (!lines.back().empty()) lines.emplace_back();
      // Quotes and lists nested deep enough leave no column: a piece still takes one.
      const std::size_t piece = static_cast<std::size_t>(std::max(width, 1));
      // With a width of 10, an address of 25 glyphs gives pieces of 10, 10 and 5. The last piece
      // stays open, and the next word may join it.
      for (std::size_t at = 0; at < word.size(); at += piece) {
        if (at != 0) lines.emplace_back();
        const std::size_t end = std::min(word.size(), at + piece);
        lines.back().insert(lines.back().end(), word.begin() + at, word.begin() + end);
      }
      word.clear();
      blankBefore = false;
      return;
    }
    if (wordWidth > width) {
      // Glyphs without a source line fall back on the line given by the caller.
      const std::uint32_t line = word.front().line != 0 ? word.front().line : fallbackLine;
      m.Error(line, word.front().column,
              width < 1 ? std::string("quotes and lists nested this deep leave no column for the text")
                        : "a word of " + std::to_string(wordWidth) + " columns is wider than the " +
                              std::to_string(width) + " columns a line has here");
      word.resize(std::max(width, 1));  // the document is refused; the rest would only repeat it
    }
    // The blank counts too: at width 10, a line of 6 takes a word of 3 (6 + 1 + 3 = 10), but a
    // word of 4 goes to a new line. The blank is then dropped.
    if (!lines.back().empty() && lineWidth + (blankBefore ? 1 : 0) + wordWidth > width) {
      lines.emplace_back();
    } else if (!lines.back().empty() && blankBefore) {
      // Copied from the word's first glyph for its source place; kind, byte and style are set
      // anew, as that glyph may be a Label.
      Glyph blank = word.front();
      blank.kind = GlyphKind::Char;
      blank.byte = ' ';
      blank.style &= lines.back().back().style;  // a style runs through a blank only inside it
      lines.back().push_back(blank);
    }
    lines.back().insert(lines.back().end(), word.begin(), word.end());
    word.clear();
    blankBefore = false;
  };
  for (const Glyph& g : run) {
    if (g.kind == GlyphKind::Blank) {
      placeWord();
      // At the start of a line a blank is ignored, so no line is indented by one.
      blankBefore = !lines.back().empty();
    } else if (g.kind == GlyphKind::Break) {
      placeWord();
      // The word before the break must be placed first, or it would land below it. Two breaks in a
      // row leave an empty line between.
      lines.emplace_back();
      blankBefore = false;
    } else {
      word.push_back(g);
    }
  }
  placeWord();
  // Takes away one empty line only, so of two breaks at the end one still shows.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // a break at the very end
  return lines;
}

}  // namespace dv
