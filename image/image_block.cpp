// Making, finding and emitting the image block.
#include "image/image_block.h"

#include <algorithm>
#include <cstdio>

namespace dv {

// The stored length is one more than the number of document bytes, and ExtractSource takes that
// one off again. A document of 9999 bytes stores 10000 (0x2710), low byte 0x10 first, then 0x27.
ImageBlock MakeImageBlock(std::span<const std::uint8_t> doc, const ImageSettings& settings) {
  ImageBlock b{};
  const std::size_t n = std::min(doc.size(), kDocTextSize - 1);
  const std::size_t length = n + 1;
  b[kOffsetLeftMargin] = settings.leftMargin;
  b[kOffsetDocLength] = static_cast<std::uint8_t>(length & 0xFF);
  b[kOffsetDocLength + 1] = static_cast<std::uint8_t>(length >> 8);
  // The pattern's first character is itself the length byte, 5, so it is left out of the count and
  // the loop below starts at 1.
  b[kOffsetMarkerLength] = static_cast<std::uint8_t>(kMarkerPattern.size() - 1);
  for (std::size_t i = 1; i < kMarkerPattern.size(); ++i)
    b[kOffsetMarker + i - 1] = static_cast<std::uint8_t>(kMarkerPattern[i]);
  // The rest is filled with blanks; ExtractSource warns when it finds anything else after the
  // document.
  for (std::size_t i = 0; i < kDocTextSize; ++i) b[kOffsetDocText + i] = i < n ? doc[i] : ' ';
  b[kOffsetBarAttr] = settings.barAttr;
  b[kOffsetNormalAttr] = settings.normalAttr;
  b[kOffsetHighlightAttr] = settings.highlightAttr;
  return b;
}

ImageBlock MakeExtendedBlock(const ImageSettings& settings) {
  const std::string_view notice(kExtendedNotice, kExtendedNoticeLength);
  ImageBlock b = MakeImageBlock(std::span(reinterpret_cast<const std::uint8_t*>(notice.data()), notice.size()),
                                settings);
  // This has to follow MakeImageBlock, which has just stored a length worked out from the notice.
  b[kOffsetDocLength] = static_cast<std::uint8_t>(kExtendedDocLength & 0xFF);
  b[kOffsetDocLength + 1] = static_cast<std::uint8_t>(kExtendedDocLength >> 8);
  return b;
}

BlockSearch FindImageBlock(std::span<const std::uint8_t> program) {
  BlockSearch result;
  const auto pattern = std::span(reinterpret_cast<const std::uint8_t*>(kMarkerPattern.data()),
                                 kMarkerPattern.size());
  auto from = program.begin();
  while (true) {
    const auto hit = std::search(from, program.end(), pattern.begin(), pattern.end());
    if (hit == program.end()) break;
    const std::size_t at = static_cast<std::size_t>(hit - program.begin());
    // Only the first hit can set the offset; later ones just raise the count. The marker lies
    // inside the block, so a hit too near the start of the program would make the subtraction wrap
    // around.
    if (result.count == 0 && at >= kOffsetMarkerLength) {
      result.offset = at - kOffsetMarkerLength;
      result.fits = result.offset + kImageSize <= program.size();
    }
    ++result.count;
    // Searching on from one byte past the hit guarantees progress and finds the next marker
    // wherever it begins.
    from = hit + 1;
  }
  return result;
}

// The origin goes into a // comment as it is, so it must not contain a line break.
std::string ImageSourceText(const ImageBlock& block, std::string_view origin) {
  std::string s;
  s += kImageSourceStart;
  s += origin;
  s += ".\n// Generated at build time; mkdocview finds the block in a built program by its marker.\n";
  s += "#include <cstdint>\n\nnamespace dv {\n\n";
  // A const at namespace scope has internal linkage in C++; this earlier extern declaration makes
  // the array visible to other source files.
  s += "extern const std::uint8_t kBuiltInImageBlock[" + std::to_string(kImageSize) + "];\n";
  s += "[[gnu::used]] const std::uint8_t kBuiltInImageBlock[" + std::to_string(kImageSize) +
       "] = {\n";
  char cell[16];
  for (std::size_t i = 0; i < block.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%s0x%02X,", i % 16 == 0 ? "    " : " ", block[i]);
    s += cell;
    // The second test ends a short last row: 10012 bytes make 625 full rows and one of 12.
    if (i % 16 == 15 || i + 1 == block.size()) s += '\n';
  }
  s += "};\n\n}  // namespace dv\n";
  return s;
}

}  // namespace dv
