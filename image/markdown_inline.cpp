// Inline layout: each inline node of cmark's tree becomes glyphs.
#include "image/markdown_inline.h"

#include <algorithm>

#include "image/anchors.h"
#include "image/heading_slugs.h"

namespace dv {

namespace {

// Turns the inline children of a cmark node into glyphs, and tells which links and lists lead to
// headings. LayInlines starts an InlineLayout at the parent's place; that walks the tree
// recursively, passes the style down and appends to the caller's run. A link to a heading adds an
// entry to the shared layout's links and a Label glyph that refers to it by index. Such links are
// looked up in the layout's slugs, so these must be complete before any inline content is laid
// out.
struct Place {
  std::uint32_t line = 0, column = 0;  // the column in characters
};

// Compares the tag with blanks and slashes left out and letters lowered, so "<BR />" and "<br/>"
// both come down to "<br>". A tag with attributes does not match.
bool IsLineBreakTag(std::string_view html) {
  std::string tag;
  for (const char c : html) {
    if (c != ' ' && c != '/') tag += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return tag == "<br>";
}

// Changes A to Z only; the bytes of multi-byte UTF-8 characters pass through untouched.
std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

bool IsBlankText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

class InlineLayout {
 public:
  InlineLayout(MarkdownLayout& m, GlyphRun& run, Place start) : m_(m), run_(run), here_(start) {}

  void Children(cmark_node* parent, std::uint8_t style) {
    for (cmark_node* n = FirstChild(parent); n != nullptr; n = Next(n)) Node(n, style);
  }

 private:
  void Node(cmark_node* n, std::uint8_t style) {
    // cmark gives byte columns, messages need character columns. A node without a place of its own
    // leaves here_ where the text before it ended.
    if (StartLine(n) != 0) here_ = {StartLine(n), m_.CharColumn(StartLine(n), StartColumn(n))};
    switch (KindOf(n)) {
      case MdKind::Text: Text(Literal(n), style); break;
      // Styles are bits, so they add up on the way down: code within strong text is bold and
      // underlined.
      case MdKind::Code: Text(Literal(n), style | kStyleUnderline); break;
      case MdKind::SoftBreak: Special(GlyphKind::Blank); break;
      case MdKind::LineBreak: Special(GlyphKind::Break); break;
      case MdKind::Emph: Children(n, style | kStyleItalic); break;
      case MdKind::Strong: Children(n, style | kStyleBold); break;
      case MdKind::Strikethrough:
        Text("~~", style);
        Children(n, style);
        Text("~~", style);
        break;
      case MdKind::HtmlInline:
        if (IsLineBreakTag(Literal(n))) {
          Special(GlyphKind::Break);
        } else {
          m_.Count("piece of raw HTML", "pieces of raw HTML", "dropped %", here_.line, here_.column);
        }
        break;
      case MdKind::Image:
        Text("[", style);
        Children(n, style);
        Text("]", style);
        break;
      case MdKind::Link: Link(n, style); break;
      default: Children(n, style); break;
    }
  }

  void Text(std::string_view utf8, std::uint8_t style) {
    AppendText(m_, run_, utf8, style, here_.line, here_.column);
    // Moves on by characters of the source, counting every byte that is not a UTF-8 continuation
    // byte. Glyphs would be the wrong measure, as one character may be written as several.
    here_.column += static_cast<std::uint32_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  }

  void Special(GlyphKind kind) {
    Glyph g;
    g.kind = kind;
    g.line = here_.line;
    g.column = here_.column;
    run_.push_back(g);
  }

  void Link(cmark_node* n, std::uint8_t style) {
    // Kept as a copy because laying out the children moves here_, while the messages and the
    // address glyphs belong to the link's start.
    const Place at = here_;
    const std::string_view url = Url(n);
    if (IsInternal(url)) {
      const std::optional<std::size_t> target = InternalTarget(m_, url);
      if (!target) {
        const std::string near = NearNames(DecodeFragment(url.substr(1)), m_.slugs);
        m_.Error(at.line, at.column,
                 "no heading has the anchor '" + std::string(url) + "'" +
                     (near.empty() ? "; a heading's anchor is its text in lower case, punctuation "
                                     "dropped, blanks as hyphens"
                                   : near));
      } else {
        // The entry goes in first, so that size() - 1 below is its index. The heading may be
        // kTopOfDocument, which is no index into slugs.
        m_.links.push_back({*target, at.line, at.column, false});
        Glyph label;
        label.kind = GlyphKind::Label;
        label.link = static_cast<std::uint32_t>(m_.links.size() - 1);
        label.style = kStyleBold;
        label.line = at.line;
        label.column = at.column;
        run_.push_back(label);
        // A blank that keeps the label with the first word of the text, and ends the line
        // number after the marker whatever follows.
        Glyph joined = label;
        joined.kind = GlyphKind::Char;
        joined.byte = ' ';
        joined.style = 0;
        run_.push_back(joined);
      }
      // The text is laid out even when the target is not found, so faults inside it are reported
      // in the same run.
      Children(n, style);
      return;
    }
    const std::string text = PlainText(n);
    const std::size_t textStart = run_.size();
    Children(n, style);
    // An address that repeats the text, with or without "mailto:", is not written a second time;
    // the text itself is marked, so that FlowRun may break it when it is too wide.
    if (text == url || "mailto:" + text == url || url.empty()) {  // the text is the address
      MarkAddress(textStart);
      return;
    }
    // Makes the address a word of its own, which can move to the next line. Without text there is
    // nothing to part it from.
    if (!text.empty()) Special(GlyphKind::Blank);
    const std::size_t addressStart = run_.size();
    AppendText(m_, run_, "<", style, at.line, at.column, false);
    // Passing false for blanksBreak keeps a blank in the address an ordinary Char, so the address
    // stays one word.
    AppendText(m_, run_, url, style, at.line, at.column, false);
    AppendText(m_, run_, ">", style, at.line, at.column, false);
    MarkAddress(addressStart);
  }

  void MarkAddress(std::size_t from) {
    for (std::size_t i = from; i < run_.size(); ++i) run_[i].address = true;
  }

  MarkdownLayout& m_;
  GlyphRun& run_;
  Place here_;
};

// Descends through emphasis, links and images alike, so only their text remains, without the
// brackets or tildes that the layout adds.
void AppendPlain(cmark_node* parent, std::string& out) {
  for (cmark_node* n = FirstChild(parent); n != nullptr; n = Next(n)) {
    switch (KindOf(n)) {
      case MdKind::Text:
      case MdKind::Code: out += Literal(n); break;
      case MdKind::SoftBreak:
      case MdKind::LineBreak: out += ' '; break;
      case MdKind::HtmlInline: break;
      default: AppendPlain(n, out); break;
    }
  }
}

// A paragraph that is one link to a heading, blanks around it allowed.
bool IsLinkParagraph(const MarkdownLayout& m, cmark_node* paragraph) {
  int links = 0;
  for (cmark_node* n = FirstChild(paragraph); n != nullptr; n = Next(n)) {
    const MdKind k = KindOf(n);
    if (k == MdKind::Link && IsInternal(Url(n)) && InternalTarget(m, Url(n))) {
      ++links;
    } else if (!(k == MdKind::Text && IsBlankText(Literal(n))) && k != MdKind::SoftBreak) {
      // Other text, a hard break, or a link that is external or has no target rules the paragraph
      // out.
      return false;
    }
  }
  return links == 1;
}

}  // namespace

bool IsInternal(std::string_view url) { return !url.empty() && url[0] == '#'; }

std::optional<std::size_t> InternalTarget(const MarkdownLayout& m, std::string_view url) {
  if (!IsInternal(url)) return std::nullopt;
  // The exact name is tried before its lower-case form, so "#Setup" finds the slug "setup" only
  // when no slug is "Setup". The first match wins, and its index is the heading's number in file
  // order.
  const std::string name = DecodeFragment(url.substr(1));
  auto hit = std::find(m.slugs.begin(), m.slugs.end(), name);
  if (hit == m.slugs.end()) {
    hit = std::find(m.slugs.begin(), m.slugs.end(), AsciiLower(name));
  }
  if (hit != m.slugs.end()) return static_cast<std::size_t>(hit - m.slugs.begin());
  // Comes after the search, so a heading whose slug is "top" takes precedence over the start of
  // the document.
  if (name.empty() || AsciiLower(name) == "top") return kTopOfDocument;
  return std::nullopt;
}

void LayInlines(MarkdownLayout& m, cmark_node* parent, GlyphRun& run, std::uint8_t style) {
  // The parent's place serves for children that have none.
  const Place start{StartLine(parent), m.CharColumn(StartLine(parent), StartColumn(parent))};
  InlineLayout(m, run, start).Children(parent, style);
}

std::string PlainText(cmark_node* parent) {
  std::string out;
  AppendPlain(parent, out);
  return out;
}

bool IsTableOfContents(const MarkdownLayout& m, cmark_node* list) {
  bool any = false;
  for (cmark_node* item = FirstChild(list); item != nullptr; item = Next(item)) {
    // An item with a task state disqualifies the whole list.
    if (TaskState(item) != 0) return false;
    for (cmark_node* b = FirstChild(item); b != nullptr; b = Next(b)) {
      const MdKind k = KindOf(b);
      if (k == MdKind::Paragraph && IsLinkParagraph(m, b)) {
        // Only a link paragraph directly in this list sets this. An empty list, or one whose items
        // hold nothing but nested lists, therefore gives false.
        any = true;
      } else if (!(k == MdKind::List && IsTableOfContents(m, b))) {
        return false;
      }
    }
  }
  return any;
}

}  // namespace dv
