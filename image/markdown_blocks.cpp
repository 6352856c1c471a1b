// Block layout: a walk of cmark's tree that keeps, for every container, the glyphs put before
// its next line and before the lines after that (a bullet, then the hanging indent; a quote's
// bar), and one blank line between the blocks of a container.
#include "image/markdown_blocks.h"

#include <algorithm>
#include <string>

#include "image/markdown_inline.h"
#include "image/markdown_table.h"

namespace dv {

namespace {

constexpr std::uint8_t kBullets[] = {0xFE, 0xF9, '-'};  // ■ ∙ - by depth
constexpr char kQuoteBar[] = "\xB3 ";                    // │ and a blank
constexpr std::uint8_t kRule = 0xC4;                     // ─
constexpr std::uint8_t kDoubleRule = 0xCD;               // ═
constexpr int kTabStop = 8;
constexpr int kListIndent = 2;  // a list that is not inside another starts this far in
constexpr int kCodeIndent = 2;  // a code block starts this far in when it fits

// What goes before a container's next line and before the lines after it.
struct Prefix {
  GlyphRun first, rest;
  bool used = false;  // `first` has been put before a line
};

GlyphRun Chars(std::string_view bytes) {
  GlyphRun run;
  for (const char c : bytes) {
    Glyph g;
    g.byte = static_cast<std::uint8_t>(c);
    run.push_back(g);
  }
  return run;
}

GlyphRun operator+(GlyphRun a, const GlyphRun& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

GlyphRun Trimmed(GlyphRun run) {
  while (!run.empty() && run.back().byte == ' ' && run.back().kind == GlyphKind::Char) run.pop_back();
  return run;
}

int BulletDepth(cmark_node* list) {
  int depth = 0;
  for (cmark_node* p = Parent(list); p != nullptr; p = Parent(p)) {
    if (KindOf(p) == MdKind::List && !ListOf(p).ordered) ++depth;
  }
  return depth;
}

class BlockLayout {
 public:
  BlockLayout(MarkdownLayout& m, const BlockOptions& options) : m_(m), options_(options) {}

  BlockResult Run(cmark_node* document) {
    Prefix top;
    Container(document, top, true);
    // Headings with no line after them lead to the last line.
    for (const std::size_t h : pendingHeadings_)
      m_.headingLine[h] = m_.lines.empty() ? 0 : m_.lines.size() - 1;
    return result_;
  }

 private:
  // The blocks of a container, one blank line between them when `separate`.
  void Container(cmark_node* parent, Prefix& p, bool separate) {
    const std::size_t before = m_.lines.size();
    for (cmark_node* n = FirstChild(parent); n != nullptr; n = Next(n)) {
      if (separate && m_.lines.size() > before) {
        pendingBlank_ = true;
        blankPrefix_ = Trimmed(p.rest);
      }
      Block(n, p);
    }
    pendingBlank_ = false;
  }

  // A container inside p: its own prefixes are p's with `first` and `rest` added.
  void Nested(cmark_node* n, Prefix& p, const GlyphRun& first, const GlyphRun& rest, bool separate) {
    Prefix inner{p.first + first, p.rest + rest, false};
    Container(n, inner, separate);
    if (inner.used) Used(p);
  }

  void Block(cmark_node* n, Prefix& p) {
    if (StartLine(n) != 0) m_.blockLine = StartLine(n);
    switch (KindOf(n)) {
      case MdKind::Paragraph: Paragraph(n, p); break;
      case MdKind::Heading: Heading(n, p); break;
      case MdKind::List: List(n, p); break;
      case MdKind::BlockQuote: Nested(n, p, Chars(kQuoteBar), Chars(kQuoteBar), true); break;
      case MdKind::CodeBlock: Code(n, p); break;
      case MdKind::ThematicBreak: Rule(n, p); break;
      case MdKind::HtmlBlock:
        m_.Count("piece of raw HTML", "pieces of raw HTML", "dropped %", StartLine(n),
                 m_.CharColumn(StartLine(n), StartColumn(n)));
        break;
      case MdKind::Table:
        for (LaidLine& l : LayTable(m_, n, Width(p))) Emit(p, std::move(l.glyphs), l.sourceLine);
        break;
      default: Container(n, p, true); break;
    }
  }

  void Paragraph(cmark_node* n, Prefix& p) {
    GlyphRun run;
    LayInlines(m_, n, run, 0);
    for (GlyphRun& line : FlowRun(m_, run, Width(p), StartLine(n))) {
      const std::uint32_t from = !line.empty() && line.front().line != 0 ? line.front().line : StartLine(n);
      Emit(p, std::move(line), from);
    }
  }

  void Heading(cmark_node* n, Prefix& p) {
    const std::size_t index = m_.headingsLaid++;
    pendingHeadings_.push_back(index);
    if (n == options_.titleHeading) return;
    GlyphRun run;
    LayInlines(m_, n, run, kStyleBold);
    int widest = 0;
    for (GlyphRun& line : FlowRun(m_, run, Width(p), StartLine(n))) {
      widest = std::max(widest, RunWidth(line));
      Emit(p, std::move(line), StartLine(n));
    }
    if (HeadingLevel(n) <= 2) {
      const std::uint8_t rule = HeadingLevel(n) == 1 ? kDoubleRule : kRule;
      Emit(p, GlyphRun(std::max(widest, 1), Glyph{GlyphKind::Char, rule}), StartLine(n));
    }
  }

  void List(cmark_node* n, Prefix& p) {
    const MdList list = ListOf(n);
    const bool toc = options_.findMenu && !result_.menuLine && m_.links.empty() &&
                     IsTableOfContents(m_, n);
    const std::size_t firstLine = m_.lines.size() + (pendingBlank_ ? 1 : 0);
    const std::size_t firstLink = m_.links.size();
    const bool nested = Parent(n) != nullptr && KindOf(Parent(n)) == MdKind::Item;
    const GlyphRun indent = Chars(std::string(nested ? 0 : kListIndent, ' '));
    int items = 0;
    for (cmark_node* item = FirstChild(n); item != nullptr; item = Next(item)) ++items;
    const std::size_t numberWidth = std::to_string(list.start + std::max(items - 1, 0)).size();
    int number = list.start;
    for (cmark_node* item = FirstChild(n); item != nullptr; item = Next(item), ++number) {
      std::string marker;
      if (list.ordered) {
        const std::string digits = std::to_string(number);
        marker = std::string(numberWidth - digits.size(), ' ') + digits + list.delimiter + ' ';
      }
      const int task = TaskState(item);
      if (task != 0) {
        marker += task == 2 ? "[x] " : "[ ] ";
      } else if (!list.ordered) {
        marker += static_cast<char>(kBullets[BulletDepth(n) % std::size(kBullets)]);
        marker += ' ';
      }
      if (item != FirstChild(n) && !list.tight && m_.lines.size() > firstLine) {
        pendingBlank_ = true;
        blankPrefix_ = Trimmed(p.rest);
      }
      Nested(item, p, indent + Chars(marker), indent + Chars(std::string(marker.size(), ' ')),
             !list.tight);
    }
    if (toc) {
      result_.menuLine = firstLine;
      for (std::size_t i = firstLink; i < m_.links.size(); ++i) m_.links[i].menu = true;
    }
  }

  void Code(cmark_node* n, Prefix& p) {
    std::vector<GlyphRun> lines;
    std::string_view text = Literal(n);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    // A fenced block's content begins on the line after its fence; a block with no content
    // (a fence left open at the end of the file or of its quote, too) still lays one empty
    // line, which stands for the fence.
    const std::uint32_t firstLine = StartLine(n) + (IsFenced(n) && !Literal(n).empty() ? 1 : 0);
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      const std::uint32_t line = firstLine + static_cast<std::uint32_t>(lines.size());
      lines.push_back(CodeLine(text.substr(start, end - start), line));
      start = end + 1;
      if (end == text.size()) break;
    }
    const int available = Width(p);
    int widest = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const int width = RunWidth(lines[k]);
      widest = std::max(widest, width);
      if (width <= available) continue;
      if (available < 1) {
        m_.Error(StartLine(n), m_.CharColumn(StartLine(n), StartColumn(n)),
                 "quotes and lists nested this deep leave no column for the code");
        for (GlyphRun& l : lines) l.clear();
        break;
      }
      m_.Error(firstLine + static_cast<std::uint32_t>(k), lines[k][available].column,
               "this line of code is " + std::to_string(width) + " columns wide; at most " +
                   std::to_string(available) + " fit here, and code is never cut or wrapped");
      lines[k].resize(available);  // refused; reported once
    }
    const GlyphRun indent = Chars(std::string(widest + kCodeIndent <= available ? kCodeIndent : 0, ' '));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      Emit(p, lines[k].empty() ? GlyphRun() : indent + lines[k],
           firstLine + static_cast<std::uint32_t>(k));
    }
  }

  // One line of code as glyphs, tabs as blanks to the next stop of eight, each glyph at its
  // character's column in the file: cmark takes only quote markers and indentation off a code
  // line's start, so the code is the file line's end (or, where a tab taken in part left more
  // blanks than the file has characters there, starts at column 1).
  GlyphRun CodeLine(std::string_view code, std::uint32_t line) {
    const auto chars = [](std::string_view s) {
      return static_cast<std::uint32_t>(
          std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    const std::uint32_t lineChars = chars(m_.SourceLine(line)), codeChars = chars(code);
    std::uint32_t column = lineChars >= codeChars ? lineChars - codeChars + 1 : 1;
    GlyphRun run;
    int width = 0;
    for (std::size_t i = 0; i < code.size();) {
      if (code[i] == '\t') {
        Glyph blank;
        blank.line = line;
        blank.column = column++;
        do run.push_back(blank);
        while (++width % kTabStop != 0);
        ++i;
        continue;
      }
      const std::string_view piece = code.substr(i, code.find('\t', i) - i);
      AppendText(m_, run, piece, 0, line, column, false);
      width += static_cast<int>(chars(piece));
      column += chars(piece);
      i += piece.size();
    }
    return run;
  }

  int Width(const Prefix& p) const { return m_.width - RunWidth(p.rest); }

  static void Used(Prefix& p) {
    p.first = p.rest;
    p.used = true;
  }

  // A thematic break: a rule across what the quotes and lists around it leave of the width.
  void Rule(cmark_node* n, Prefix& p) {
    const int width = Width(p);
    if (width < 1) {
      m_.Error(StartLine(n), m_.CharColumn(StartLine(n), StartColumn(n)),
               "quotes and lists nested this deep leave no column for the rule");
      return;
    }
    Emit(p, GlyphRun(width, Glyph{GlyphKind::Char, kRule}), StartLine(n));
  }

  void Emit(Prefix& p, GlyphRun content, std::uint32_t sourceLine) {
    if (pendingBlank_) {
      m_.lines.push_back({blankPrefix_, sourceLine});
      pendingBlank_ = false;
    }
    for (const std::size_t h : pendingHeadings_) m_.headingLine[h] = m_.lines.size();
    pendingHeadings_.clear();
    GlyphRun line = content.empty() ? Trimmed(p.first) : p.first + content;
    m_.lines.push_back({std::move(line), sourceLine});
    Used(p);
  }

  MarkdownLayout& m_;
  const BlockOptions& options_;
  BlockResult result_;
  bool pendingBlank_ = false;
  GlyphRun blankPrefix_;
  std::vector<std::size_t> pendingHeadings_;
};

void CollectHeadings(cmark_node* n, std::vector<cmark_node*>& out) {
  for (cmark_node* c = FirstChild(n); c != nullptr; c = Next(c)) {
    if (KindOf(c) == MdKind::Heading) {
      out.push_back(c);
    } else {
      CollectHeadings(c, out);
    }
  }
}

}  // namespace

std::vector<cmark_node*> Headings(cmark_node* document) {
  std::vector<cmark_node*> out;
  CollectHeadings(document, out);
  return out;
}

BlockResult LayBlocks(MarkdownLayout& m, cmark_node* document, const BlockOptions& options) {
  m.headingLine.assign(m.slugs.size(), 0);
  m.headingsLaid = 0;
  return BlockLayout(m, options).Run(document);
}

}  // namespace dv
