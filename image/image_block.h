// The 10012-byte image block: made from document bytes, found in a built program by its
// marker, and written as C++ source for the build.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/document_image.h"

namespace dv {

using ImageBlock = std::array<std::uint8_t, kImageSize>;

struct ImageSettings {
  std::uint8_t leftMargin = 0;
  std::uint8_t normalAttr = 0x1F;
  std::uint8_t highlightAttr = 0x1E;
  std::uint8_t barAttr = 0x70;
};

// The block for a document of 1 .. 9999 bytes (longer documents are cut; check them first).
ImageBlock MakeImageBlock(std::span<const std::uint8_t> doc, const ImageSettings& settings);

// The block of an extended image: the settings, docLength kExtendedDocLength and the notice a
// reader made before extended images shows instead of the document.
ImageBlock MakeExtendedBlock(const ImageSettings& settings);

// The bytes a block starts its marker with: the marker's length byte, then "ZZZZZ".
constexpr std::string_view kMarkerPattern = "\x05ZZZZZ";

struct BlockSearch {
  std::size_t count = 0;   // how many times the marker pattern occurs
  std::size_t offset = 0;  // offset of the first block found (its leftMargin byte)
  bool fits = false;       // that block lies wholly inside the program
};

// Looks for image blocks in a program's bytes by their marker.
BlockSearch FindImageBlock(std::span<const std::uint8_t> program);

// How every image source written by ImageSourceText begins.
constexpr std::string_view kImageSourceStart = "// The document image built into docview, made by mkdocview from ";

// C++ source defining the block as kBuiltInImageBlock (namespace dv) for the build.
std::string ImageSourceText(const ImageBlock& block, std::string_view origin);

}  // namespace dv
