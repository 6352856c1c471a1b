// Reflowing a text document's wide paragraphs.
#include "image/text_wrap.h"

#include <cstddef>

#include "image/document_image.h"

namespace dv {

namespace {

// Cuts the document's bytes into lines and groups these into paragraphs, runs of lines that are
// not blank. A paragraph without a wide line is copied byte for byte; another is laid out again
// word by word. The result grows in new buffers beside the untouched input, while a table notes
// where the old bytes went, so that anchors and links can be moved before the buffers replace the
// document's own.
bool IsBlankByte(std::uint8_t b) { return b == ' ' || b == kCodeTab; }

struct Line {
  std::size_t begin, end;  // bytes [begin, end), the line end at `end` (or the document's end)
};

class Wrapper {
 public:
  Wrapper(ConvertedDocument& doc, int width) : doc_(doc), b_(doc.bytes), width_(width) {}

  void Run() {
    std::vector<Line> lines;
    std::size_t start = 0;
    // Runs one step past the last byte to close a line that has no line end; a document that ends
    // in a line end gains no empty line from it.
    for (std::size_t i = 0; i <= b_.size(); ++i) {
      if (i == b_.size() || b_[i] == kCodeLineEnd) {
        if (i < b_.size() || start < i) lines.push_back({start, i});
        start = i + 1;
      }
    }
    newIndex_.assign(b_.size() + 1, 0);
    std::size_t k = 0;
    if (!b_.empty() && IsHeaderFlag(b_[0]) && !lines.empty()) Copy(lines[k++]);
    while (k < lines.size()) {
      if (IsBlankLine(lines[k])) {
        Copy(lines[k++]);
        continue;
      }
      std::size_t end = k;
      bool wide = false;
      while (end < lines.size() && !IsBlankLine(lines[end])) wide |= Width(lines[end++]) > width_;
      if (wide) {
        Reflow(lines, k, end);
      } else {
        for (; k < end; ++k) Copy(lines[k]);
      }
      k = end;
    }
    // Gives a place at the very end of the document an entry too. The buffers are swapped in last
    // because b_ refers to doc_.bytes and newIndex_ is indexed by the old offsets.
    newIndex_[b_.size()] = out_.size();
    for (NamedPlace& p : doc_.anchors) p.at = newIndex_[p.at];
    for (NamedPlace& p : doc_.links) p.at = newIndex_[p.at];
    doc_.bytes = std::move(out_);
    doc_.sourceLine = std::move(outLines_);
  }

 private:
  // Columns on the screen: a tab 8, style codes and a marker with its digits none.
  int Width(const Line& l) const {
    int width = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const std::uint8_t c = b_[i];
      if (c == kCodeLinkMarker) {
        while (i + 1 < l.end && IsDigit(b_[i + 1])) ++i;
      } else if (!IsStyleCode(c)) {
        width += c == kCodeTab ? 8 : 1;
      }
    }
    return width;
  }

  bool IsBlankLine(const Line& l) const {
    for (std::size_t i = l.begin; i < l.end; ++i) {
      if (!IsBlankByte(b_[i])) return false;
    }
    return true;
  }

  void Put(std::uint8_t b, std::uint32_t line) {
    out_.push_back(b);
    outLines_.push_back(line);
  }

  void Keep(std::size_t i) {
    newIndex_[i] = out_.size();
    Put(b_[i], doc_.sourceLine[i]);
  }

  void Copy(const Line& l) {
    for (std::size_t i = l.begin; i < l.end; ++i) Keep(i);
    if (l.end < b_.size()) Keep(l.end);
  }

  // Returns the offset of the first byte that is not blank, not a count; Reflow subtracts the
  // line's begin.
  std::size_t Indentation(const Line& l) const {
    std::size_t i = l.begin;
    while (i < l.end && IsBlankByte(b_[i])) ++i;
    return i;
  }

  void Reflow(const std::vector<Line>& lines, std::size_t first, std::size_t end) {
    // A paragraph of one line has no second, so its own indentation serves for the lines broken
    // off it.
    const Line& second = lines[end - first > 1 ? first + 1 : first];
    const std::size_t restIndent = Indentation(second) - second.begin;
    int column = 0;
    bool lineHasWord = false;
    std::uint32_t lastLine = doc_.sourceLine[lines[first].begin];
    for (std::size_t k = first; k < end; ++k) {
      const Line& l = lines[k];
      std::size_t i = l.begin;
      if (k == first) {  // the first line's indentation stays as it is
        for (; i < l.end && IsBlankByte(b_[i]); ++i) {
          column += b_[i] == kCodeTab ? 8 : 1;
          Keep(i);
        }
      }
      while (i <= l.end) {
        if (i == l.end || IsBlankByte(b_[i])) {  // dropped: one blank or a line end goes back
          // A place on a dropped byte moves to whatever is written next, be it a separator or the
          // kept line end.
          if (i < b_.size()) newIndex_[i] = out_.size();
          ++i;
          continue;
        }
        std::size_t wordEnd = i;
        while (wordEnd < l.end && !IsBlankByte(b_[wordEnd])) ++wordEnd;
        const int wordWidth = Width({i, wordEnd});
        // The 1 is the blank before the word: with width_ 80 and column 76, a word of 3 columns
        // still fits (80) and one of 4 starts a new line (81). A word too wide for any line is
        // left whole and overruns it.
        if (lineHasWord && column + 1 + wordWidth > width_) {
          Put(kCodeLineEnd, lastLine);
          for (std::size_t r = 0; r < restIndent; ++r) Put(b_[second.begin + r], lastLine);
          column = Width({second.begin, second.begin + restIndent});
        } else if (lineHasWord) {
          Put(' ', lastLine);
          ++column;
        }
        for (; i < wordEnd; ++i) Keep(i);
        column += wordWidth;
        lineHasWord = true;
        lastLine = doc_.sourceLine[wordEnd - 1];
      }
    }
    const std::size_t last = lines[end - 1].end;
    if (last < b_.size()) Keep(last);
  }

  ConvertedDocument& doc_;
  const std::vector<std::uint8_t>& b_;
  int width_;
  std::vector<std::uint8_t> out_;
  std::vector<std::uint32_t> outLines_;
  std::vector<std::size_t> newIndex_;
};

}  // namespace

void WrapParagraphs(ConvertedDocument& doc, int width) { Wrapper(doc, width).Run(); }

}  // namespace dv
