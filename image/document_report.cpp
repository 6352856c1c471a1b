// The summary and the link report.
#include "image/document_report.h"

#include <algorithm>

#include "image/document_image.h"
#include "screen/cp437.h"

namespace dv {

namespace {

// Puts the facts about a document into words. DocumentSummary joins counts and sizes into one
// line, while LinkReport describes each link and takes the words of its target line from
// FirstWordsOfLine. Both report whatever facts they are given, so entries to be hidden have to be
// taken out with WithoutHiddenEntries beforehand. Document text stays in code page 437 until it is
// put into the message as UTF-8.
std::string_view HeaderKind(std::uint8_t flag) {
  switch (flag) {
    case 'f': return "printing to the printer or a file";
    case 'p': return "printing to the printer only";
    default: return "no printing";
  }
}

// Zero takes the plural: "0 links".
std::string Plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Utf8OfCp437(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

}  // namespace

std::string DocumentSummary(const DocumentFacts& facts) {
  std::string s;
  if (facts.headerFlag != 0) {
    s += "the first line is a header line: \"";
    s += static_cast<char>(facts.headerFlag);
    s += "\" (" + std::string(HeaderKind(facts.headerFlag)) + "), title \"" +
         Utf8OfCp437(facts.title) + "\"";
  } else {
    s += "no header line";
  }
  // The limit named depends on where the document is kept: a block and a document stored after the
  // program have different ones.
  s += "; " + Plural(facts.lineCount, "body line", "body lines") + ", " +
       Plural(facts.links.size(), "link", "links") + ", " +
       Plural(static_cast<std::size_t>(facts.menuEntries), "menu entry", "menu entries") + "; " +
       std::to_string(facts.bytes) + " of " +
       std::to_string(facts.kind == ImageKind::Block ? kMaxDocumentBytes : kMaxStoredDocumentBytes) +
       " bytes used";
  if (facts.kind == ImageKind::Extended) s += " (stored after the program)";
  return s;
}

std::string FirstWordsOfLine(std::span<const std::uint8_t> doc, const DocumentFacts& facts,
                             std::uint32_t n, std::size_t columns) {
  if (n < 1 || n >= facts.lineStart.size()) return {};
  std::string shown;  // code page 437 bytes, blanks folded
  // Positions are 1-based, so byte p is doc[p - 1] and doc[p] is the one after it.
  for (std::uint32_t p = facts.lineStart[n]; p <= doc.size() && doc[p - 1] != kCodeLineEnd; ++p) {
    const std::uint8_t c = doc[p - 1];
    // Skips the link's number too. With the marker at position 5 and "12" behind it, p stops at 7
    // and the loop's own step goes on to 8.
    if (c == kCodeLinkMarker) {
      while (p < doc.size() && IsDigit(doc[p])) ++p;
      continue;
    }
    if (IsStyleCode(c)) continue;
    const bool blank = c == ' ' || c == kCodeTab;
    // Drops leading blanks and folds runs of them into one.
    if (blank && (shown.empty() || shown.back() == ' ')) continue;
    shown += blank ? ' ' : static_cast<char>(c);
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  if (shown.size() > columns) {
    // The search includes index columns itself, so a word that ends exactly at the limit is kept:
    // "alpha beta gamma" at 10 gives "alpha beta". A single long word is cut in the middle.
    std::size_t cut = shown.rfind(' ', columns);
    if (cut == std::string::npos || cut == 0) cut = columns;
    shown = shown.substr(0, cut) + " ...";
  }
  // Converted last: until here one byte is one column, and the cut cannot split a UTF-8 sequence.
  return Utf8OfCp437(shown);
}

DocumentFacts WithoutHiddenEntries(const DocumentFacts& facts, const std::vector<std::uint32_t>& hidden) {
  DocumentFacts out = facts;
  out.links.clear();
  for (const LinkFact& l : facts.links) {
    if (std::find(hidden.begin(), hidden.end(), l.position) == hidden.end()) {
      out.links.push_back(l);
    } else if (l.menuEntry != 0) {
      // Keeps the count in step with the links left; their own menu numbers do not change.
      --out.menuEntries;
    }
  }
  return out;
}

std::vector<LinkReportLine> LinkReport(std::span<const std::uint8_t> doc, const DocumentFacts& facts) {
  std::vector<LinkReportLine> out;
  for (const LinkFact& l : facts.links) {
    std::string text = "line " + std::to_string(l.line) + ", ";
    text += l.label != 0 ? std::string("label ") + static_cast<char>(l.label) : std::string("no label");
    if (l.menuEntry != 0) text += ", menu entry " + std::to_string(l.menuEntry);
    // Target 0 means the link leads to no line, so there is no text to fetch.
    if (l.target == 0) {
      text += " -> nowhere";
    } else {
      text += " -> line " + std::to_string(l.target) + ": " + FirstWordsOfLine(doc, facts, l.target, 48);
    }
    out.push_back({l.position, text});
  }
  return out;
}

}  // namespace dv
