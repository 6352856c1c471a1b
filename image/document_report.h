// What mkdocview made of a document, in words: the one-line summary and the link report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image_check.h"

namespace dv {

// "the first line is a header line ...; 120 body lines, 9 links, 9 menu entries; 4000 of 9999
// bytes used", or the same with "no header line".
std::string DocumentSummary(const DocumentFacts& facts);

struct LinkReportLine {
  std::uint32_t position = 0;  // of the link's marker
  std::string text;
};

// The facts with the markers at the given positions left out of the links and menu entries.
DocumentFacts WithoutHiddenEntries(const DocumentFacts& facts, const std::vector<std::uint32_t>& hidden);

// One line per link: its body line, label, menu entry, target line and the target's first words.
std::vector<LinkReportLine> LinkReport(std::span<const std::uint8_t> doc, const DocumentFacts& facts);

// The shown text of body line n (markers, their digits and style codes left out), at most
// `columns` wide, cut at a word; UTF-8.
std::string FirstWordsOfLine(std::span<const std::uint8_t> doc, const DocumentFacts& facts,
                             std::uint32_t n, std::size_t columns);

}  // namespace dv
