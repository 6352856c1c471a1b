// mkdocview's Markdown layout. The first byte chooses the margin, whether a table of contents
// may become the menu and whether a title is given; the rest is the file. Whatever the file,
// every byte comes from a line the file has and every message names one; every document the checks accept has its header
// line, lines no wider than the screen less the margin, no style left on at a line's end,
// links that lead to body lines, and, unless a warning said otherwise, no two labels with the
// same digit within the 24 lines the reader scans.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "require.h"
#include "image/document_image.h"
#include "image/document_source.h"
#include "image/image_check.h"

namespace {

struct Label {
  std::uint32_t line;
  std::uint8_t digit;
};

void RequireSoundLayout(const dv::ConvertedDocument& doc, int width, bool crowdedLinksWarned) {
  const std::vector<std::uint8_t>& b = doc.bytes;
  Require(!b.empty() && dv::IsHeaderFlag(b[0]));
  std::size_t p = 1;
  while (p < b.size() && b[p] != dv::kCodeLineEnd) ++p;
  Require(p < b.size());
  std::vector<Label> labels;
  std::vector<std::uint32_t> targets;
  std::uint32_t line = 0;
  for (++p; p < b.size(); ++p) {
    ++line;
    int columns = 0;
    unsigned open = 0;            // styles switched on and not yet off in this line
    std::size_t numberEnd = p;    // just past the last marker's digits
    for (; p < b.size() && b[p] != dv::kCodeLineEnd; ++p) {
      const std::uint8_t c = b[p];
      if (c == dv::kCodeLinkMarker) {
        std::size_t q = p;
        while (q > numberEnd && dv::IsStyleCode(b[q - 1])) --q;
        if (q > numberEnd && dv::IsDigit(b[q - 1])) labels.push_back({line, b[q - 1]});
        std::uint32_t target = 0;  // of the first 28 digits, as the reader reads them
        for (std::size_t digits = 0; p + 1 < b.size() && dv::IsDigit(b[p + 1]); ++digits) {
          const std::uint32_t d = b[++p] - '0';
          if (digits < dv::kLinkDigitsRead) target = target > 100000 ? target : target * 10 + d;
        }
        targets.push_back(target);
        numberEnd = p + 1;
        continue;
      }
      if (dv::IsStyleCode(c)) {  // underline 3/4, bold 6/5, italic 16/17
        const unsigned style = c <= 4 ? 1 : c <= 6 ? 2 : 4;
        open = dv::IsStyleOn(c) ? open | style : open & ~style;
        continue;
      }
      Require(c != dv::kCodeTab);
      ++columns;
    }
    Require(columns <= width);
    Require(open == 0);  // print styles end with their line
  }
  for (const std::uint32_t t : targets) Require(t >= 1 && t <= line);
  if (crowdedLinksWarned) return;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size() && labels[j].line - labels[i].line < 24; ++j)
      Require(labels[i].digit != labels[j].digit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  dv::ConvertOptions options;
  const int margin = (control >> 2) % 41;
  options.markdown.width = 80 - margin;
  options.markdown.menu = (control & 1) == 0;
  if ((control & 2) != 0) options.markdown.title = "Given";
  const dv::ConvertedDocument doc = dv::ConvertDocument(file, dv::SourceMode::Markdown, options);
  Require(doc.bytes.size() == doc.sourceLine.size());
  // LF, CR LF and CR alone end a line; an empty file is one empty line.
  std::uint32_t fileLines = 0;
  for (std::size_t i = 0; i < file.size(); ++i)
    fileLines += file[i] == '\n' || (file[i] == '\r' && (i + 1 == file.size() || file[i + 1] != '\n'));
  if (file.empty() || (file.back() != '\n' && file.back() != '\r')) ++fileLines;
  for (const std::uint32_t l : doc.sourceLine) Require(l >= 1 && l <= fileLines);
  for (const dv::SourceError& e : doc.errors) Require(e.line >= 1 && e.line <= fileLines);
  for (const dv::SourceError& w : doc.warnings) Require(w.line >= 1 && w.line <= fileLines);
  const dv::DocumentAnalysis analysis = dv::AnalyseDocument(doc.bytes, static_cast<std::uint8_t>(margin));
  if (!doc.errors.empty() || dv::HasErrors(analysis.diagnostics)) return 0;
  bool crowded = false;
  for (const dv::SourceError& w : doc.warnings) crowded |= w.message.find("more than nine links") == 0;
  RequireSoundLayout(doc, 80 - margin, crowded);
  return 0;
}
