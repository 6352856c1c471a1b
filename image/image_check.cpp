// Checks a document against the reader's requirements, walking it as the reader's start-up and
// page view do: the header line, the body lines with their widths, the markers and the menu.
#include "image/image_check.h"

#include <algorithm>

#include "image/document_image.h"

namespace dv {

namespace {

constexpr std::uint64_t kNumberCap = 1'000'000'000;  // beyond every line number

struct Marker {
  std::uint32_t position = 0;
  std::uint32_t line = 0;
  bool hasDigits = false;
  std::uint64_t target = 0;
};

class Checker {
 public:
  Checker(std::span<const std::uint8_t> doc, std::uint8_t leftMargin)
      : doc_(doc), margin_(leftMargin) {}

  std::vector<ImageDiagnostic> Run() {
    if (doc_.empty()) {
      Error(0, "the document is empty");
      return out_;
    }
    if (doc_.size() > kMaxDocumentBytes)
      Error(kMaxDocumentBytes + 1, "the document has " + std::to_string(doc_.size()) +
                                       " bytes; at most " + std::to_string(kMaxDocumentBytes) +
                                       " fit");
    std::uint32_t bodyStart = 1;
    if (IsHeaderFlag(At(1)) && !Header(bodyStart)) return out_;
    Body(bodyStart);
    std::stable_sort(out_.begin(), out_.end(), [](const ImageDiagnostic& a, const ImageDiagnostic& b) {
      return a.position < b.position;
    });
    return out_;
  }

 private:
  std::uint8_t At(std::uint32_t p) const { return doc_[p - 1]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(doc_.size()); }

  // The header line and its title; false when the header has no line end.
  bool Header(std::uint32_t& bodyStart) {
    std::uint32_t p = 1;
    while (p <= Size() && At(p) != kCodeLineEnd) ++p;
    if (p > Size()) {
      Error(1, "the header line has no line end");
      return false;
    }
    int width = 0;
    for (std::uint32_t q = 2; q < p; ++q) width += At(q) == kCodeTab ? 8 : 1;
    if (width > kMaxTitleColumns)
      Error(1, "the title is " + std::to_string(width) + " columns wide; at most " +
                   std::to_string(kMaxTitleColumns) + " fit");
    bodyStart = p + 1;
    return true;
  }

  // The body lines: count, widths, markers; then the markers' targets.
  void Body(std::uint32_t bodyStart) {
    std::uint32_t line = 0;
    std::uint32_t p = bodyStart;
    std::uint32_t firstExtraLine = 0;
    while (p <= Size()) {
      ++line;
      if (line == kMaxBodyLines + 1) firstExtraLine = p;
      p = Line(p, line);
    }
    if (line > kMaxBodyLines)
      Error(firstExtraLine, "the body has " + std::to_string(line) + " lines; at most " +
                                std::to_string(kMaxBodyLines) + " fit");
    Targets(line);
  }

  // One body line from p; returns the position after its line end.
  std::uint32_t Line(std::uint32_t p, std::uint32_t line) {
    const std::uint32_t start = p;
    int width = margin_;
    while (p <= Size() && At(p) != kCodeLineEnd) {
      const std::uint8_t c = At(p);
      if (c == kCodeLinkMarker) {
        Marker m{p, line, false, 0};
        ++p;
        while (p <= Size() && IsDigit(At(p))) {
          m.hasDigits = true;
          m.target = std::min(kNumberCap, m.target * 10 + (At(p) - '0'));
          ++p;
        }
        markers_.push_back(m);
        continue;
      }
      if (!IsStyleCode(c)) width += c == kCodeTab ? 8 : 1;
      ++p;
    }
    if (width > kMaxLineColumns) {
      std::string message = "line is " + std::to_string(width) + " columns wide";
      if (margin_ > 0) message += " with the left margin of " + std::to_string(margin_);
      Error(start, message + "; at most " + std::to_string(kMaxLineColumns) + " fit");
    }
    return p + 1;
  }

  void Targets(std::uint32_t lineCount) {
    int menuEntries = 0;
    for (const Marker& m : markers_) {
      std::string what = "link";
      if (m.line <= kMenuLines && menuEntries < kMenuEntries) {
        ++menuEntries;
        what = "menu entry " + std::to_string(menuEntries) + " (Alt-" +
               std::to_string(menuEntries) + ")";
      }
      if (!m.hasDigits) {
        Warning(m.position, what + " has no line number after its marker");
      } else if (m.target == 0) {
        Warning(m.position, what + " points to line 0, which is not a body line");
      } else if (m.target > lineCount) {
        const std::string target = m.target >= kNumberCap ? "a line" : "line " + std::to_string(m.target);
        Warning(m.position, what + " points to " + target + ", beyond the last body line (" +
                                std::to_string(lineCount) + ")");
      }
    }
  }

  void Error(std::uint32_t position, std::string message) {
    out_.push_back({position, false, std::move(message)});
  }
  void Warning(std::uint32_t position, std::string message) {
    out_.push_back({position, true, std::move(message)});
  }

  std::span<const std::uint8_t> doc_;
  int margin_;
  std::vector<Marker> markers_;
  std::vector<ImageDiagnostic> out_;
};

}  // namespace

std::vector<ImageDiagnostic> CheckDocument(std::span<const std::uint8_t> doc,
                                           std::uint8_t leftMargin) {
  return Checker(doc, leftMargin).Run();
}

bool HasErrors(const std::vector<ImageDiagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const ImageDiagnostic& d) { return !d.warning; });
}

}  // namespace dv
