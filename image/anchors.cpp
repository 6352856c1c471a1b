// Resolving named links: anchors become body line numbers, counted as the reader counts them
// (from the line after a header line).
#include "image/anchors.h"

#include <map>
#include <string>

#include "image/document_image.h"

namespace dv {

namespace {

struct Place {
  std::uint32_t line;
  std::uint32_t column;
};

std::string Where(const Place& p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

}  // namespace

void ResolveAnchors(ConvertedDocument& doc) {
  if (doc.anchors.empty() && doc.links.empty()) return;
  const std::vector<std::uint8_t>& bytes = doc.bytes;
  // Index of the first body byte.
  std::size_t bodyStart = 0;
  if (!bytes.empty() && IsHeaderFlag(bytes[0])) {
    bodyStart = bytes.size() + 1;  // a header without a line end: no body
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == kCodeLineEnd) {
        bodyStart = i + 1;
        break;
      }
    }
  }
  // lineOf[i]: the body line that byte index i lies in (0 inside the header line).
  std::vector<std::uint32_t> lineOf(bytes.size() + 1, 0);
  std::uint32_t line = 1;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bodyStart) continue;
    lineOf[i] = line;
    if (i < bytes.size() && bytes[i] == kCodeLineEnd) ++line;
  }

  struct Target {
    std::uint32_t bodyLine;
    Place where;
  };
  std::map<std::string, Target> targets;
  for (const NamedPlace& a : doc.anchors) {
    const Place here{a.line, a.column};
    if (a.at < bodyStart) {
      doc.errors.push_back({a.line, a.column, "the anchor '" + a.name +
                                                   "' stands in the header line, which is no body line"});
      continue;
    }
    const auto [it, added] = targets.try_emplace(a.name, Target{lineOf[a.at], here});
    if (!added)
      doc.errors.push_back({a.line, a.column, "the name '" + a.name + "' is given twice; first at " +
                                                   Where(it->second.where)});
  }

  std::vector<std::uint8_t> out;
  std::vector<std::uint32_t> outLines;
  out.reserve(bytes.size() + doc.links.size() * 4);
  std::size_t next = 0;
  for (const NamedPlace& l : doc.links) {
    for (; next < l.at && next < bytes.size(); ++next) {
      out.push_back(bytes[next]);
      outLines.push_back(doc.sourceLine[next]);
    }
    if (l.at < bodyStart) {
      doc.errors.push_back({l.line, l.column, "a link cannot stand in the header line: the title "
                                              "shows its bytes"});
      continue;
    }
    const auto it = targets.find(l.name);
    if (it == targets.end()) {
      doc.errors.push_back({l.line, l.column, "no line is named '" + l.name + "'; name one with \\#[" +
                                                  l.name + "]"});
      continue;
    }
    if (l.at < bytes.size() && IsDigit(bytes[l.at]))
      doc.errors.push_back({l.line, l.column, "a digit right after the link to '" + l.name +
                                                  "' would be read as part of its line number"});
    for (const char c : std::to_string(it->second.bodyLine)) {
      out.push_back(static_cast<std::uint8_t>(c));
      outLines.push_back(l.line);
    }
  }
  for (; next < bytes.size(); ++next) {
    out.push_back(bytes[next]);
    outLines.push_back(doc.sourceLine[next]);
  }
  doc.bytes = std::move(out);
  doc.sourceLine = std::move(outLines);
}

}  // namespace dv
