// From an image block to a source file. Every byte is written so that the text-mode conversion
// gives it back: markup as short escapes, control bytes as \xHH, code page 437 letters as their
// UTF-8 glyphs; links whose number the reader can follow become named links.
#include "image/extract.h"

#include <cstdio>
#include <map>
#include <set>

#include "image/document_image.h"
#include "image/document_report.h"
#include "image/image_check.h"
#include "image/link_label.h"
#include "image/markup_notation.h"
#include "screen/cp437.h"

namespace dv {

namespace {

constexpr std::size_t kNameLength = 24;

std::string Hex(std::uint8_t b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
  return buffer;
}

// A name made of the target line's first words: "Find and Repeat" -> "find-and-repeat".
std::string NameFor(const std::string& words, std::uint32_t line, std::set<std::string>& used) {
  std::string name;
  for (const char c : words) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep || (c >= 'A' && c <= 'Z')) {
      name += static_cast<char>(keep ? c : c - 'A' + 'a');
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  if (name.size() > kNameLength) {  // whole words only, where there is a word boundary
    const std::size_t cut = name.rfind('-', kNameLength);
    name.resize(cut != std::string::npos && cut > 0 ? cut : kNameLength);
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) name = "line-" + std::to_string(line);
  std::string unique = name;
  for (int n = 2; used.count(unique) != 0; ++n) unique = name + "-" + std::to_string(n);
  used.insert(unique);
  return unique;
}

class Writer {
 public:
  Writer(std::span<const std::uint8_t> doc, const DocumentFacts& facts) : doc_(doc), facts_(facts) {}

  std::string Run() {
    NameTargets();
    std::uint32_t p = 1;
    for (; p < facts_.bodyStart && p <= Size(); ++p) Title(At(p));
    std::uint32_t line = 1;
    bool lineStart = true;
    while (p <= Size()) {
      if (lineStart) {
        const auto name = names_.find(line);
        if (name != names_.end()) out_ += "\\#[" + name->second + "]";
        lineStart = false;
      }
      if (At(p) == kCodeLineEnd) {
        out_ += '\n';
        ++line;
        lineStart = true;
        ++p;
        continue;
      }
      const std::uint32_t next = Body(p);
      for (; p < next; ++p) styles_.Follow(At(p));
    }
    return out_;
  }

 private:
  std::uint8_t At(std::uint32_t p) const { return doc_[p - 1]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(doc_.size()); }

  // The digits after the marker at p, when they are the plain decimal of a line the reader can
  // reach: such a link becomes a named one.
  const std::string* NamedTarget(std::uint32_t markerPos) const {
    const auto link = linkAt_.find(markerPos);
    if (link == linkAt_.end()) return nullptr;
    std::string digits;
    for (std::uint32_t q = markerPos + 1; q <= Size() && IsDigit(At(q)); ++q) digits += static_cast<char>(At(q));
    if (digits != std::to_string(link->second)) return nullptr;
    return &names_.at(link->second);
  }

  void NameTargets() {
    std::set<std::string> used;
    for (const LinkFact& l : facts_.links) {
      if (l.target == 0) continue;
      linkAt_[l.position] = l.target;
      if (names_.count(l.target) == 0)
        names_[l.target] = NameFor(FirstWordsOfLine(doc_, facts_, l.target, 200), l.target, used);
    }
  }

  void Title(std::uint8_t b) {
    if (b == kCodeLineEnd) {
      out_ += '\n';
    } else if (b == kCodeTab) {
      out_ += "\\t";
    } else {
      Character(b);
    }
  }

  // The body bytes from p (not a line end); returns the next position.
  std::uint32_t Body(std::uint32_t p) {
    const std::uint8_t b = At(p);
    // A labelled link as \1[name], where its label is the one the notation writes here.
    const std::uint8_t digit = IsDigit(b) ? b : p + 1 <= Size() ? At(p + 1) : 0;
    if (digit >= '1' && digit <= '9') {
      const std::string label = styles_.Label(digit);
      const auto marker = static_cast<std::uint32_t>(p + label.size());
      if (marker <= Size() && At(marker) == kCodeLinkMarker && Holds(p, label)) {
        if (const std::string* name = NamedTarget(marker)) {
          out_ += std::string("\\") + static_cast<char>(digit) + "[" + *name + "]";
          return PastDigits(marker + 1);
        }
      }
    }
    if (b == kCodeLinkMarker) {
      if (const std::string* name = NamedTarget(p)) {
        out_ += "\\>[" + *name + "]";
        return PastDigits(p + 1);
      }
      out_ += Hex(b);
      return p + 1;
    }
    if (const std::optional<char> letter = ShortEscapeFor(b)) {
      out_ += '\\';
      out_ += *letter;
      return p + 1;
    }
    Character(b);
    return p + 1;
  }

  // Whether the document holds the bytes from p.
  bool Holds(std::uint32_t p, const std::string& bytes) const {
    if (p + bytes.size() - 1 > Size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (At(p + static_cast<std::uint32_t>(i)) != static_cast<std::uint8_t>(bytes[i])) return false;
    return true;
  }

  std::uint32_t PastDigits(std::uint32_t p) const {
    while (p <= Size() && IsDigit(At(p))) ++p;
    return p;
  }

  // A byte as itself, its glyph or an escape.
  void Character(std::uint8_t b) {
    if (b == '\\') {
      out_ += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out_ += static_cast<char>(b);
    } else if (b >= 0x80 && UnicodeToCp437(Cp437ToUnicode(b)) == b) {
      AppendUtf8(out_, Cp437ToUnicode(b));
    } else {
      out_ += Hex(b);
    }
  }

  std::span<const std::uint8_t> doc_;
  const DocumentFacts& facts_;
  std::map<std::uint32_t, std::string> names_;      // target line -> anchor name
  std::map<std::uint32_t, std::uint32_t> linkAt_;   // marker position -> target line
  BodyStyles styles_;                               // at the byte the body has come to
  std::string out_;
};

std::string HexByte(std::uint8_t b) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", b);
  return buffer;
}

}  // namespace

ExtractedSource ExtractSource(std::span<const std::uint8_t> block,
                              std::span<const std::uint8_t> storedDocument) {
  const DocumentImageView image{block.data()};
  ExtractedSource out;
  out.settings.leftMargin = image.LeftMargin();
  out.settings.normalAttr = image.NormalAttr();
  out.settings.highlightAttr = image.HighlightAttr();
  out.settings.barAttr = image.BarAttr();
  out.options = "--margin " + std::to_string(image.LeftMargin()) + " --colours " +
                HexByte(image.NormalAttr()) + "," + HexByte(image.HighlightAttr()) + "," +
                HexByte(image.BarAttr());
  const bool stored = !storedDocument.empty();
  const std::span<const std::uint8_t> doc =
      stored ? storedDocument : std::span<const std::uint8_t>(image.DocText(), image.DocLength() - 1u);
  const DocumentFacts facts =
      AnalyseDocument(doc, image.LeftMargin(), stored ? ImageKind::Extended : ImageKind::Block).facts;
  out.text = Writer(doc, facts).Run();
  if (doc.back() != kCodeLineEnd)
    out.warnings.push_back("the document does not end with a line end; a text-mode source "
                           "ends its last line, so the document made from it is one byte longer");
  for (std::size_t i = doc.size(); !stored && i < kDocTextSize; ++i) {
    if (image.DocText()[i] != ' ') {
      out.warnings.push_back("the image holds bytes other than blanks after its document; a new "
                             "image has blanks there");
      break;
    }
  }
  return out;
}

}  // namespace dv
