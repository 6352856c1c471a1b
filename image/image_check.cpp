// Checks a document against the reader's requirements, walking it as the reader's start-up and
// page view do: the header line, the body lines with their widths, the markers and the menu.
#include "image/image_check.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "image/document_image.h"
#include "screen/numbers.h"

namespace dv {

namespace {


// Positions are 1-based and every finding is collected, so one run reports as many problems as it
// can. Run tests the size, lets Header find where the body begins, then has Body call Line for
// each line. Line only gathers link markers, because whether a target exists depends on the line
// count, which is known once the body has been walked; Targets judges them then. A link and its
// label digit, a style and its closing code are followed through state that one Checker holds for
// a single run. ImageKindFor counts lines by itself, by the same rules.
struct Marker {
  LinkFact fact;
  std::string digits;
};

// The styles a document switches on and off, for the warning about a style left on.
struct StyleSwitch {
  std::uint8_t on;
  std::uint8_t off;
  std::string_view name;
};
// The order is shared with openSince_, which holds one entry per style at the same index.
constexpr std::array<StyleSwitch, 3> kStyles = {{
    {kCodeBoldOn, kCodeBoldOff, "bold"},
    {kCodeUnderlineOn, kCodeUnderlineOff, "underline"},
    {kCodeItalicOn, kCodeItalicOff, "italic"},
}};

class Checker {
 public:
  Checker(std::span<const std::uint8_t> doc, std::uint8_t leftMargin, ImageKind kind)
      : doc_(doc), margin_(leftMargin), kind_(kind) {}

  DocumentAnalysis Run() {
    facts_.bytes = doc_.size();
    facts_.kind = kind_;
    if (doc_.empty()) {
      Error(0, "the document is empty");
      return {out_, facts_};
    }
    // The limit is 9999 bytes for the block and 16777216 for an extended image.
    const std::size_t maxBytes = kind_ == ImageKind::Block ? kMaxDocumentBytes : kMaxStoredDocumentBytes;
    if (doc_.size() > maxBytes) {
      // The position is that of the first byte that does not fit, 10000 for the block. A block
      // document that is too long is still walked, so its other errors are reported too.
      Error(static_cast<std::uint32_t>(maxBytes + 1), "the document has " + std::to_string(doc_.size()) +
                                       " bytes; at most " + std::to_string(maxBytes) + " fit");
      // Beyond the largest image there is nothing to make; its lines are not looked at.
      if (kind_ == ImageKind::Extended) return {out_, facts_};
    }
    if (kind_ == ImageKind::Extended && doc_.back() != kCodeLineEnd)
      Error(Size(), "the document's last line has no line end; a document of more than " +
                        std::to_string(kMaxDocumentBytes) + " bytes or " +
                        std::to_string(kMaxBodyLines) + " lines must end with one");
    std::uint32_t bodyStart = 1;
    // Reading the first byte is possible because an empty document has returned above. Without a
    // header flag the body starts at position 1; a header with no end leaves no body to walk.
    if (IsHeaderFlag(At(1)) && !Header(bodyStart)) return {out_, facts_};
    facts_.bodyStart = bodyStart;
    Body(bodyStart);
    // Warnings about styles point back to where the style began, and link warnings come after the
    // whole walk, so the order of discovery is not that of the document. The stable sort keeps
    // findings at one position in the order they were made.
    std::stable_sort(out_.begin(), out_.end(), [](const ImageDiagnostic& a, const ImageDiagnostic& b) {
      return a.position < b.position;
    });
    return {out_, facts_};
  }

 private:
  // The caller must keep p within 1 .. Size(); the loops test that first.
  std::uint8_t At(std::uint32_t p) const { return doc_[p - 1]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(doc_.size()); }

  // The header line and its title; false when the header has no line end.
  bool Header(std::uint32_t& bodyStart) {
    std::uint32_t p = 1;
    while (p <= Size() && At(p) != kCodeLineEnd) ++p;
    facts_.headerFlag = At(1);
    if (p > Size()) {
      Error(1, "the header line has no line end");
      return false;
    }
    int width = 0;
    // The flag at position 1 is no part of the title. A tab counts as 8 columns wherever it
    // stands, so a tab and two letters make 10.
    for (std::uint32_t q = 2; q < p; ++q) {
      width += At(q) == kCodeTab ? 8 : 1;
      facts_.title += static_cast<char>(At(q));
    }
    if (width > kMaxTitleColumns)
      Error(1, "the title is " + std::to_string(width) + " columns wide; at most " +
                   std::to_string(kMaxTitleColumns) + " fit");
    // For "#Hi" and its line end, p is 4 and the body starts at 5.
    bodyStart = p + 1;
    return true;
  }

  // The body lines: count, widths, markers, styles; then the markers' targets.
  void Body(std::uint32_t bodyStart) {
    std::uint32_t line = 0;
    std::uint32_t p = bodyStart;
    std::uint32_t firstExtraLine = 0;
    facts_.lineStart.push_back(0);
    // A line end as the last byte opens no further line: "a" with a line end is one line, and so
    // is "a" without.
    while (p <= Size()) {
      ++line;
      // Remembered here because the message needs the total, known only after the loop.
      if (line == kMaxBodyLines + 1) firstExtraLine = p;
      facts_.lineStart.push_back(p);
      p = Line(p, line);
    }
    // The last paragraph need not be followed by a blank line.
    EndParagraph();
    facts_.lineCount = line;
    if (line > kMaxBodyLines && kind_ == ImageKind::Block)
      Error(firstExtraLine, "the body has " + std::to_string(line) + " lines; at most " +
                                std::to_string(kMaxBodyLines) + " fit");
    Targets(line);
  }

  // One body line from p; returns the position after its line end.
  std::uint32_t Line(std::uint32_t p, std::uint32_t line) {
    const std::uint32_t start = p;
    int width = margin_;
    bool blank = true;
    std::uint8_t lastShown = 0;  // the last character shown, reset by anything but style codes
    while (p <= Size() && At(p) != kCodeLineEnd) {
      const std::uint8_t c = At(p);
      if (c == kCodeLinkMarker) {
        Marker m;
        m.fact.position = p;
        m.fact.line = line;
        // Style codes leave lastShown alone, so a 3, a bold-off code and a marker give the label
        // 3. After "12" the label is 2; a 0 or a letter gives none.
        m.fact.label = lastShown >= '1' && lastShown <= '9' ? lastShown : 0;
        lastShown = 0;
        ++p;
        while (p <= Size() && IsDigit(At(p))) m.digits += static_cast<char>(At(p++));
        markers_.push_back(m);
        continue;
      }
      if (IsStyleCode(c)) {
        Style(c, p);
      } else {
        // Style codes, markers and their digits take no columns. With a margin of 5, 75 columns of
        // text fit.
        width += c == kCodeTab ? 8 : 1;
        if (c != ' ' && c != kCodeTab) blank = false;
        lastShown = c;
      }
      ++p;
    }
    if (blank) EndParagraph();
    if (width > kMaxLineColumns) {
      std::string message = "line is " + std::to_string(width) + " columns wide";
      if (margin_ > 0) message += " with the left margin of " + std::to_string(margin_);
      Error(start, message + "; at most " + std::to_string(kMaxLineColumns) + " fit");
    }
    // At an unterminated last line this lies beyond Size(), which ends the loop in Body.
    return p + 1;
  }

  void Style(std::uint8_t c, std::uint32_t p) {
    for (std::size_t i = 0; i < kStyles.size(); ++i) {
      // Zero can mean "off" since positions start at 1. A repeated on code keeps the first
      // position.
      if (c == kStyles[i].on && openSince_[i] == 0) openSince_[i] = p;
      if (c == kStyles[i].off) openSince_[i] = 0;
    }
  }

  // A blank line or the end of the document: every style still on is a warning.
  void EndParagraph() {
    for (std::size_t i = 0; i < kStyles.size(); ++i) {
      if (openSince_[i] == 0) continue;
      Warning(openSince_[i], std::string(kStyles[i].name) +
                                 " is switched on here and not off again before the end of "
                                 "its paragraph");
      // Cleared so that a style is reported once, not again at the next blank line.
      openSince_[i] = 0;
    }
  }

  void Targets(std::uint32_t lineCount) {
    for (Marker& m : markers_) {
      std::string what = "link";
      // Markers come in document order, so the earliest ones in the menu lines take the entries.
      if (m.fact.line <= kMenuLines && facts_.menuEntries < kMenuEntries) {
        m.fact.menuEntry = ++facts_.menuEntries;
        what = "menu entry " + std::to_string(m.fact.menuEntry) + " (Alt-" +
               std::to_string(m.fact.menuEntry) + ")";
      }
      if (m.digits.size() > kLinkDigitsRead)
        Warning(m.fact.position, what + " has a line number of " + std::to_string(m.digits.size()) +
                                     " digits; the reader reads only the first " +
                                     std::to_string(kLinkDigitsRead));
      // The number as the reader converts it.
      int position = 0;
      // Only digits were collected. A position other than 0 is treated below as a number that
      // cannot be named, hence "a line" in the message.
      const std::int32_t n = TextToNumber(std::string_view(m.digits).substr(0, kLinkDigitsRead), position);
      if (m.digits.empty()) {
        Warning(m.fact.position, what + " has no line number after its marker");
      } else if (position == 0 && n == 0) {
        Warning(m.fact.position, what + " points to line 0, which is not a body line");
      } else if (position != 0 || n < 1 || static_cast<std::uint32_t>(n) > lineCount) {
        const std::string target = position != 0 ? "a line" : "line " + std::to_string(n);
        Warning(m.fact.position, what + " points to " + target + ", beyond the last body line (" +
                                     std::to_string(lineCount) + ")");
      } else {
        m.fact.target = static_cast<std::uint32_t>(n);
      }
      // Links that lead nowhere are kept too, with target 0.
      facts_.links.push_back(m.fact);
    }
  }

  void Error(std::uint32_t position, std::string message) {
    out_.push_back({position, false, std::move(message)});
  }
  void Warning(std::uint32_t position, std::string message) {
    out_.push_back({position, true, std::move(message)});
  }

  // Not owned: the bytes must outlive the Checker.
  std::span<const std::uint8_t> doc_;
  int margin_;
  ImageKind kind_;
  std::vector<Marker> markers_;
  std::array<std::uint32_t, kStyles.size()> openSince_{};
  std::vector<ImageDiagnostic> out_;
  DocumentFacts facts_;
};

}  // namespace

DocumentAnalysis AnalyseDocument(std::span<const std::uint8_t> doc, std::uint8_t leftMargin,
                                 ImageKind kind) {
  return Checker(doc, leftMargin, kind).Run();
}

ImageKind ImageKindFor(std::span<const std::uint8_t> doc) {
  if (doc.size() > kMaxDocumentBytes) return ImageKind::Extended;
  // Body lines: the line ends after the header line's, and an unterminated last line.
  std::size_t lines = 0;
  bool header = !doc.empty() && IsHeaderFlag(doc[0]);
  for (const std::uint8_t c : doc) {
    if (c != kCodeLineEnd) continue;
    if (header) {
      header = false;
    } else {
      ++lines;
    }
  }
  // An unterminated header is not a body line: "#T" alone counts 0, while "#T", a line end and "a"
  // count 1.
  if (!doc.empty() && doc.back() != kCodeLineEnd && !header) ++lines;
  return lines > kMaxBodyLines ? ImageKind::Extended : ImageKind::Block;
}

std::vector<ImageDiagnostic> CheckDocument(std::span<const std::uint8_t> doc,
                                           std::uint8_t leftMargin) {
  // The kind defaults to Block, so a document that needs an extended image gets errors here.
  return AnalyseDocument(doc, leftMargin).diagnostics;
}

bool HasErrors(const std::vector<ImageDiagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const ImageDiagnostic& d) { return !d.warning; });
}

}  // namespace dv
