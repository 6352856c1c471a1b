// Placeholder image until the build makes one from the document file.
#include <array>

#include "image/document_image.h"

namespace dv {

namespace {
constexpr std::array<std::uint8_t, kImageSize> MakePlaceholder() {
  std::array<std::uint8_t, kImageSize> b{};
  const char text[] = "fdocview\rPlaceholder document.\r";
  const std::size_t n = sizeof(text) - 1;
  b[1] = static_cast<std::uint8_t>((n + 1) & 0xFF);
  b[2] = static_cast<std::uint8_t>((n + 1) >> 8);
  b[3] = 5;
  for (int i = 0; i < 5; ++i) b[4 + i] = 'Z';
  for (std::size_t i = 0; i < kDocTextSize; ++i) b[9 + i] = i < n ? text[i] : ' ';
  b[kOffsetBarAttr] = 0x70;
  b[kOffsetNormalAttr] = 0x1F;
  b[kOffsetHighlightAttr] = 0x1E;
  return b;
}
const std::array<std::uint8_t, kImageSize> kBlock = MakePlaceholder();
}  // namespace

const std::uint8_t* BuiltInImage() {
  const std::uint8_t* p = kBlock.data();
  asm volatile("" : "+r"(p));
  return p;
}

}  // namespace dv
