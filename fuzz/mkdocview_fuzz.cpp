// mkdocview's reading and checking of a document file. The first byte chooses the mode, the
// transliteration and the margin; the rest is the file. Every document the checks accept must
// meet every limit of an image, recomputed here on its own, and make a well-formed block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "image/document_image.h"
#include "image/document_source.h"
#include "image/image_block.h"
#include "image/image_check.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The limits of an image, walked without the checker's code.
void RequireWithinLimits(const std::vector<std::uint8_t>& doc, int margin) {
  Require(!doc.empty() && doc.size() <= 9999);
  std::size_t p = 0;
  if (doc[0] == '#' || doc[0] == 'f' || doc[0] == 'p') {
    int title = 0;
    for (p = 1; p < doc.size() && doc[p] != 13; ++p) title += doc[p] == 9 ? 8 : 1;
    Require(p < doc.size());  // the header line ends inside the document
    Require(title <= 79);
    ++p;
  }
  std::size_t lines = 0;
  while (p < doc.size()) {
    ++lines;
    int width = margin;
    for (; p < doc.size() && doc[p] != 13; ++p) {
      const std::uint8_t c = doc[p];
      if (c == 15) {
        while (p + 1 < doc.size() && doc[p + 1] >= '0' && doc[p + 1] <= '9') ++p;
        continue;
      }
      const bool style = c == 3 || c == 4 || c == 5 || c == 6 || c == 16 || c == 17;
      if (!style) width += c == 9 ? 8 : 1;
    }
    Require(width <= 80);
    ++p;
  }
  Require(lines <= 6998);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const dv::SourceMode mode = (control & 1) != 0 ? dv::SourceMode::Raw : dv::SourceMode::Text;
  dv::ConvertOptions options;
  options.transliterate = (control & 2) != 0;
  const int margin = (control >> 2) % 81;
  const dv::ConvertedDocument doc = dv::ConvertDocument(file, mode, options);
  Require(doc.bytes.size() == doc.sourceLine.size());
  const dv::DocumentAnalysis analysis = dv::AnalyseDocument(doc.bytes, static_cast<std::uint8_t>(margin));
  if (!doc.errors.empty() || dv::HasErrors(analysis.diagnostics)) return 0;
  RequireWithinLimits(doc.bytes, margin);
  if (mode == dv::SourceMode::Text) Require(doc.bytes.back() == dv::kCodeLineEnd);
  const dv::ImageBlock block = dv::MakeImageBlock(doc.bytes, {static_cast<std::uint8_t>(margin)});
  const dv::DocumentImageView view{block.data()};
  Require(view.DocLength() == doc.bytes.size() + 1);
  Require(view.LeftMargin() == margin);
  for (std::size_t i = 0; i < dv::kDocTextSize; ++i)
    Require(view.DocText()[i] == (i < doc.bytes.size() ? doc.bytes[i] : ' '));
  return 0;
}
