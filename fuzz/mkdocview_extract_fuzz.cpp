// Extracting a source from a valid image and stamping it again gives the same block. The first
// four bytes are the margin and the colours; the rest is the document, given a final line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/document_image.h"
#include "image/document_source.h"
#include "image/extract.h"
#include "image/image_block.h"
#include "image/image_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const dv::ImageSettings settings{static_cast<std::uint8_t>(data[0] % 81), data[1], data[2], data[3]};
  std::vector<std::uint8_t> doc(data + 4, data + size);
  if (doc.empty() || doc.back() != dv::kCodeLineEnd) doc.push_back(dv::kCodeLineEnd);
  if (dv::HasErrors(dv::CheckDocument(doc, settings.leftMargin))) return 0;
  const dv::ImageBlock block = dv::MakeImageBlock(doc, settings);
  const dv::ExtractedSource source = dv::ExtractSource(block);
  if (!source.warnings.empty()) std::abort();
  const dv::ConvertedDocument again = dv::ConvertDocument(source.text, dv::SourceMode::Text);
  if (!again.errors.empty()) std::abort();
  if (dv::MakeImageBlock(again.bytes, source.settings) != block) std::abort();
  return 0;
}
