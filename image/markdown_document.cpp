// From Markdown to document bytes: layout, label digits, the menu, the header line, and the
// bytes with their style codes and link markers.
#include "image/markdown_document.h"

#include <algorithm>
#include <cstdio>

#include "image/document_image.h"
#include "image/heading_slugs.h"
#include "image/image_check.h"
#include "image/link_labels.h"
#include "image/markdown_blocks.h"
#include "image/markdown_inline.h"
#include "image/markdown_layout.h"
#include "image/markdown_tree.h"
#include "image/utf8_text.h"
#include "screen/cp437.h"

namespace dv {

namespace {

constexpr int kTitleColumns = 79;

struct StyleCode {
  std::uint8_t style, on, off;
};
// The last code written decides the screen's attribute, so the style switched on last is bold.
constexpr StyleCode kStyleCodes[] = {
    {kStyleUnderline, kCodeUnderlineOn, kCodeUnderlineOff},
    {kStyleItalic, kCodeItalicOn, kCodeItalicOff},
    {kStyleBold, kCodeBoldOn, kCodeBoldOff},
};

// Where every line starts: LF, CR LF and CR alone end a line, as in CommonMark.
std::vector<std::size_t> LineStarts(std::string_view s) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool crlf = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
    if ((s[i] == '\r' && !crlf) || s[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

// A file that is not UTF-8 is taken as code page 437, as text documents are. A NUL byte, which
// CommonMark would make U+FFFD, is the blank that byte 0 shows on the PC.
std::string AsUtf8(std::string_view file, ConvertedDocument& doc) {
  const std::size_t invalid = FirstInvalidUtf8(file);
  doc.readAsUtf8 = invalid == file.size();
  if (doc.readAsUtf8) {
    std::string text(file.substr(file.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
  }
  const auto line = static_cast<std::uint32_t>(LineStarts(file.substr(0, invalid)).size());
  char byte[4];
  std::snprintf(byte, sizeof byte, "%02X", static_cast<std::uint8_t>(file[invalid]));
  doc.warnings.push_back({line, 1, std::string("the file is not valid UTF-8 (byte ") + byte +
                                       " in this line), so all of it is read as code page 437"});
  std::string out;
  for (const char c : file) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 0) {
      out += ' ';
    } else if (b < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}


// The title's bytes: at most 79 columns, cut after a word with " ..." where it is longer.
std::vector<std::uint8_t> TitleBytes(MarkdownLayout& m, std::string_view utf8, std::uint32_t line,
                                     std::uint32_t column) {
  GlyphRun run;
  AppendText(m, run, utf8, 0, line, column, false);
  std::vector<std::uint8_t> bytes;
  for (const Glyph& g : run) bytes.push_back(g.byte);
  while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
  if (bytes.size() > static_cast<std::size_t>(kTitleColumns)) {
    bytes.resize(kTitleColumns - 4);
    const auto blank = std::find(bytes.rbegin(), bytes.rend(), ' ');
    if (blank != bytes.rend()) bytes.erase(blank.base() - 1, bytes.end());
    bytes.insert(bytes.end(), {' ', '.', '.', '.'});
  }
  return bytes;
}

class ByteWriter {
 public:
  explicit ByteWriter(ConvertedDocument& doc) : doc_(doc) {}

  void Byte(std::uint8_t b, std::uint32_t line) {
    doc_.bytes.push_back(b);
    doc_.sourceLine.push_back(line);
  }
  void Text(std::string_view s, std::uint32_t line) {
    for (const char c : s) Byte(static_cast<std::uint8_t>(c), line);
  }

  // Switches from the styles in force to `to`: those that end first, then those that begin;
  // where only some end, the rest is switched on once more, so that the screen keeps the
  // highlight the print keeps.
  void Style(std::uint8_t to, std::uint32_t line) {
    const std::uint8_t ending = style_ & ~to;
    std::uint8_t starting = to & ~style_;
    if (ending != 0 && starting == 0 && to != 0) starting = to;
    for (const StyleCode& c : kStyleCodes) {
      if (ending & c.style) Byte(c.off, line);
    }
    for (const StyleCode& c : kStyleCodes) {
      if (starting & c.style) Byte(c.on, line);
    }
    style_ = to;
  }

 private:
  ConvertedDocument& doc_;
  std::uint8_t style_ = 0;
};

std::string Replace(std::string text, std::string_view what) {
  const std::size_t at = text.find('%');
  if (at != std::string::npos) text.replace(at, 1, what);
  return text;
}

class MarkdownConverter {
 public:
  MarkdownConverter(std::string_view file, const MarkdownOptions& o, ConvertedDocument& doc)
      : o_(o), doc_(doc), utf8_(AsUtf8(file, doc)) {}

  void Run() {
    m_.width = o_.width;
    m_.source = utf8_;
    m_.lineStarts = LineStarts(utf8_);
    const MdTree tree = ParseMarkdown(utf8_);
    const std::vector<cmark_node*> headings = Headings(tree.get());
    std::vector<std::string> slugs;
    for (cmark_node* h : headings) slugs.push_back(HeadingSlug(PlainText(h)));
    m_.slugs = UniqueSlugs(slugs);

    BlockOptions blocks;
    blocks.findMenu = o_.menu;
    std::vector<std::uint8_t> title;
    std::uint32_t titleLine = 1;
    if (o_.title) {
      title = TitleBytes(m_, *o_.title, 1, 1);
    } else {
      const auto first = std::find_if(headings.begin(), headings.end(),
                                      [](cmark_node* h) { return HeadingLevel(h) == 1; });
      if (first != headings.end()) {
        blocks.titleHeading = *first;
        titleLine = StartLine(*first);
        title = TitleBytes(m_, PlainText(*first), titleLine, m_.CharColumn(titleLine, StartColumn(*first)));
      } else {
        title = TitleBytes(m_, o_.fallbackTitle, 1, 1);
      }
    }
    const BlockResult laid = LayBlocks(m_, tree.get(), blocks);
    if (m_.lines.empty()) m_.lines.push_back({{}, 1});

    ChooseDigits();
    PlanMenu(laid);
    Write(title, titleLine);
    doc_.errors.insert(doc_.errors.end(), m_.errors.begin(), m_.errors.end());
    doc_.warnings.insert(doc_.warnings.end(), m_.warnings.begin(), m_.warnings.end());
    for (const MdCounted& c : m_.counted) {
      const std::string what = std::to_string(c.count) + " " + (c.count == 1 ? c.one : c.many);
      doc_.warnings.push_back({c.line, c.column, Replace(c.action, what) + "; the first is here"});
    }
  }

 private:
  struct LabelAt {
    std::size_t line;  // index of the laid line
    std::uint32_t link;
  };

  // Digits for the labels, by the body lines they stand in.
  void ChooseDigits() {
    std::vector<std::uint32_t> lines;
    for (std::size_t i = 0; i < m_.lines.size(); ++i) {
      for (const Glyph& g : m_.lines[i].glyphs) {
        if (g.kind != GlyphKind::Label) continue;
        labels_.push_back({i, g.link});
        lines.push_back(static_cast<std::uint32_t>(i + 1));
      }
    }
    const LabelChoice choice = ChooseLabels(lines);
    digits_.assign(m_.links.size(), '1');
    for (std::size_t k = 0; k < labels_.size(); ++k) digits_[labels_[k].link] = choice.digits[k];
    for (const auto& [k, earlier] : choice.shared) {
      const MdLink& l = m_.links[labels_[k].link];
      const MdLink& e = m_.links[labels_[earlier].link];
      m_.warnings.push_back(
          {l.line, l.column,
           "more than nine links stand within " + std::to_string(kLinkWindowLines) +
               " lines, so this link shares its digit " + std::string(1, static_cast<char>(choice.digits[k])) +
               " with the link in line " + std::to_string(e.line) +
               "; where both are on the screen, the key follows the first"});
    }
  }

  // The reader makes the first nine markers in lines 1 .. 99 its menu. Where those would be
  // links that are no table of contents, hidden entries come first, at the start of a line:
  // before every link where there is no table of contents, leading to the top; after the
  // table's last line where it has fewer than nine entries, leading to the table.
  void PlanMenu(const BlockResult& laid) {
    const auto inMenuLines = [](std::size_t line) { return line < kMenuLines; };
    std::size_t lastMenuLink = labels_.size();
    if (laid.menuLine && inMenuLines(*laid.menuLine)) {
      for (std::size_t k = 0; k < labels_.size(); ++k) {
        if (m_.links[labels_[k].link].menu) lastMenuLink = k;
      }
    }
    std::size_t entries = 0, others = 0;
    for (std::size_t k = 0; k < labels_.size(); ++k) {
      if (!inMenuLines(labels_[k].line)) continue;
      (lastMenuLink != labels_.size() && k <= lastMenuLink ? entries : others) += 1;
    }
    if (others == 0 || entries >= kMenuEntries) return;
    if (entries == 0) {
      padLine_ = 0;
      padTarget_ = 1;
    } else {
      padLine_ = labels_[lastMenuLink].line + 1;  // no link stands in the line after the list
      padTarget_ = static_cast<std::uint32_t>(*laid.menuLine + 1);
    }
    padCount_ = kMenuEntries - entries;
  }

  std::uint32_t TargetLine(std::size_t heading) const {
    if (heading == kTopOfDocument) return 1;
    return static_cast<std::uint32_t>(m_.headingLine[heading] + 1);
  }

  void Write(const std::vector<std::uint8_t>& title, std::uint32_t titleLine) {
    ByteWriter w(doc_);
    w.Byte(o_.headerFlag, titleLine);
    for (const std::uint8_t b : title) w.Byte(b, titleLine);
    w.Byte(kCodeLineEnd, titleLine);
    std::uint32_t previous = 1;
    for (std::size_t i = 0; i < m_.lines.size(); ++i) {
      const LaidLine& l = m_.lines[i];
      const std::uint32_t line = l.sourceLine != 0 ? l.sourceLine : previous;
      previous = line;
      if (padCount_ != 0 && i == padLine_) {
        Pads(w, line);
        // A digit right after the hidden entries would be read as part of their number.
        if (!l.glyphs.empty() && IsDigit(l.glyphs.front().byte)) w.Byte(kCodeBoldOff, line);
      }
      for (const Glyph& g : l.glyphs) {
        w.Style(g.style, line);
        if (g.kind == GlyphKind::Label) {  // as the text notation's \1[name] writes it
          w.Byte(digits_[g.link], line);
          w.Style(0, line);
          w.Byte(kCodeLinkMarker, line);
          w.Text(std::to_string(TargetLine(m_.links[g.link].heading)), line);
        } else {
          w.Byte(g.byte, line);
        }
      }
      w.Style(0, line);
      w.Byte(kCodeLineEnd, line);
    }
  }

  // The hidden entries stand one after the other, so the last digit of each is followed by a
  // marker, which would make it a label for the reader's digit keys. Each number is therefore
  // written with the target in the 28 digits the reader reads and a 0 after them, which it
  // reads and drops; no key is 0.
  void Pads(ByteWriter& w, std::uint32_t line) {
    std::string number = std::to_string(padTarget_);
    number = std::string(kLinkDigitsRead - number.size(), '0') + number + '0';
    for (std::size_t k = 0; k < padCount_; ++k) {
      doc_.hiddenMenuMarkers.push_back(static_cast<std::uint32_t>(doc_.bytes.size() + 1));
      w.Byte(kCodeLinkMarker, line);
      w.Text(number, line);
    }
  }

  const MarkdownOptions& o_;
  ConvertedDocument& doc_;
  std::string utf8_;
  MarkdownLayout m_;
  std::vector<LabelAt> labels_;
  std::vector<std::uint8_t> digits_;
  std::size_t padLine_ = 0, padCount_ = 0;
  std::uint32_t padTarget_ = 1;
};

}  // namespace

ConvertedDocument ConvertMarkdown(std::string_view file, const MarkdownOptions& options) {
  ConvertedDocument doc;
  MarkdownConverter(file, options, doc).Run();
  return doc;
}

}  // namespace dv
