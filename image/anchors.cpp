// Resolving named links: anchors become body line numbers, counted as the reader counts them
// (from the line after a header line).
#include "image/anchors.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/document_image.h"

namespace dv {

namespace {

// Replaces named links by body line numbers. ResolveAnchors first gives every body byte its line,
// then gathers the anchors into a map, and only then walks the links, so a link may point forward
// as well as back. It copies the document into new vectors and writes each target's digits behind
// the link's marker. Digits hold no line end, so line numbers counted beforehand stay right. An
// unknown name goes through NearNames, which ranks the known ones by EditDistance for the error
// message.
struct Place {
  std::uint32_t line;
  std::uint32_t column;
};

std::string Where(const Place& p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

// The edit distance of a and b (insertions, deletions and replacements), counted up to limit + 1.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
  // The difference in length is a lower bound for the distance, so names too unlike in length
  // never cost a table.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // One row serves for the whole table: before its update row[j] still belongs to the previous
    // character of a, and diagonal keeps the old row[j - 1] that the update has overwritten. Two
    // swapped letters cost 2, as in "hlep" and "help".
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return std::min(row[b.size()], limit + 1);
}

// NearNames over the names of a map.
template <typename Targets>
std::string NearTargetNames(const std::string& name, const Targets& targets) {
  std::vector<std::string> names;
  for (const auto& [candidate, target] : targets) names.push_back(candidate);
  return NearNames(name, names);
}

}  // namespace

std::string NearNames(std::string_view name, const std::vector<std::string>& names) {
  constexpr std::size_t kMaxEdits = 2;
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& candidate : names) {
    const std::size_t d = EditDistance(name, candidate, kMaxEdits);
    if (d <= kMaxEdits) near.emplace_back(d, candidate);
  }
  if (near.empty()) return {};
  // Pairs sort by distance, then by name, so the cut to three keeps the nearest and the order does
  // not depend on that of the input.
  std::sort(near.begin(), near.end());
  if (near.size() > 3) near.resize(3);
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < near.size(); ++i) {
    // Three names read 'a', 'b' or 'c'.
    if (i > 0) text += i + 1 == near.size() ? " or " : ", ";
    text += "'" + near[i].second + "'";
  }
  return text + "?";
}

void ResolveAnchors(ConvertedDocument& doc) {
  if (doc.anchors.empty() && doc.links.empty()) return;
  const std::vector<std::uint8_t>& bytes = doc.bytes;
  // Index of the first body byte.
  std::size_t bodyStart = 0;
  if (!bytes.empty() && IsHeaderFlag(bytes[0])) {
    // One past every valid index, including the end position, so each anchor and link counts as
    // standing in the header.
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
    // Raised only after the entry is set: a line end belongs to the line it closes.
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
    // The first anchor of a name wins; a repeated one only adds an error and leaves the target as
    // it was.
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
    // next only moves forward, so the links must come in ascending order of their index. With a
    // marker at index 4, l.at is 5: bytes 0 to 4 are copied, and out.size() is then the marker's
    // 1-based position, counting digits already inserted.
    for (; next < l.at && next < bytes.size(); ++next) {
      out.push_back(bytes[next]);
      outLines.push_back(doc.sourceLine[next]);
    }
    const auto marker = static_cast<std::uint32_t>(out.size());  // its position, 1-based
    if (l.at < bodyStart) {
      doc.errors.push_back({l.line, l.column, "a link cannot stand in the header line: the title "
                                              "shows its bytes"});
      doc.faultyMarkers.push_back(marker);
      // The marker is already copied and stays without a number; the bytes after it follow with
      // the next link or the final loop.
      continue;
    }
    const auto it = targets.find(l.name);
    if (it == targets.end()) {
      const std::string near = NearTargetNames(l.name, targets);
      doc.errors.push_back({l.line, l.column, "no line is named '" + l.name + "'" +
                                                  (near.empty() ? "; name" : near + " Or name") +
                                                  " one with \\#[" + l.name + "]"});
      doc.faultyMarkers.push_back(marker);
      continue;
    }
    if (l.at < bytes.size() && IsDigit(bytes[l.at])) {
      doc.errors.push_back({l.line, l.column, "a digit right after the link to '" + l.name +
                                                  "' would be read as part of its line number"});
      doc.faultyMarkers.push_back(marker);
    }
    for (const char c : std::to_string(it->second.bodyLine)) {
      out.push_back(static_cast<std::uint8_t>(c));
      // Inserted digits take the link's file line, which keeps outLines as long as out.
      outLines.push_back(l.line);
    }
  }
  for (; next < bytes.size(); ++next) {
    out.push_back(bytes[next]);
    outLines.push_back(doc.sourceLine[next]);
  }
  // bytes refers to doc.bytes, so this must come after its last use. The indices in doc.anchors
  // and doc.links are not moved and still count in the old bytes.
  doc.bytes = std::move(out);
  doc.sourceLine = std::move(outLines);
}

}  // namespace dv
