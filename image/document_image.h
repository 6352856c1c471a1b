// The layout of the document image block and the markup bytes of the document.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dv {

constexpr std::size_t kImageSize = 10012;
constexpr std::size_t kDocTextSize = 10000;
constexpr std::size_t kOffsetLeftMargin = 0;
constexpr std::size_t kOffsetDocLength = 1;  // 16-bit little-endian
constexpr std::size_t kOffsetMarkerLength = 3;
constexpr std::size_t kOffsetMarker = 4;  // "ZZZZZ"
constexpr std::size_t kOffsetDocText = 9;
constexpr std::size_t kOffsetBarAttr = 10009;
constexpr std::size_t kOffsetNormalAttr = 10010;
constexpr std::size_t kOffsetHighlightAttr = 10011;
// The marker is five 'Z's. It is never spelt out as a string here: a string constant would be
// compiled into the program (and its debug information) beside the block, and mkdocview finds
// the block by the marker, which must occur exactly once.
constexpr char kImageMarkerChar = 'Z';
constexpr std::size_t kImageMarkerLength = 5;

// A document too large for the block (an extended image) is stored after the program's own
// bytes, with a trailer that names it (image/extended_image.h). The block then says so: its
// docLength is kExtendedDocLength and its docText begins with kExtendedNotice, a document of
// its own that a reader made before extended images shows in place of the real one.
constexpr std::uint16_t kExtendedDocLength = 0xFFFF;
constexpr const char kExtendedNotice[] =
    "#This document is stored after the program: it needs a newer docview\r";
constexpr std::size_t kExtendedNoticeLength = sizeof kExtendedNotice - 1;

// The limits of a document the reader takes in full: the line table holds 6998 body lines
// besides its two end entries, and the markers in body lines 1 .. 99 give up to nine menu entries.
constexpr std::uint16_t kMaxBodyLines = 6998;
constexpr std::uint16_t kMenuLines = 99;
constexpr std::uint8_t kMenuEntries = 9;

// Markup bytes.
constexpr std::uint8_t kCodeLineEnd = 13;
constexpr std::uint8_t kCodeTab = 9;
constexpr std::uint8_t kCodeUnderlineOn = 3;
constexpr std::uint8_t kCodeUnderlineOff = 4;
constexpr std::uint8_t kCodeBoldOff = 5;
constexpr std::uint8_t kCodeBoldOn = 6;
constexpr std::uint8_t kCodeItalicOn = 16;
constexpr std::uint8_t kCodeItalicOff = 17;
constexpr std::uint8_t kCodeLinkMarker = 15;

constexpr bool IsStyleCode(std::uint8_t c) {
  return c == 3 || c == 4 || c == 5 || c == 6 || c == 16 || c == 17;
}
// Style codes that switch a style on (shown in the highlight attribute).
constexpr bool IsStyleOn(std::uint8_t c) { return c == 3 || c == 6 || c == 16; }
constexpr bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsInputChar(std::uint8_t c) { return c >= 32 && c <= 125; }
constexpr bool IsHeaderFlag(std::uint8_t c) { return c == '#' || c == 'f' || c == 'p'; }

// Read-only view of a 10012-byte image block.
struct DocumentImageView {
  const std::uint8_t* block = nullptr;

  std::uint8_t LeftMargin() const { return block[kOffsetLeftMargin]; }
  std::uint16_t DocLength() const {
    return static_cast<std::uint16_t>(block[kOffsetDocLength] | (block[kOffsetDocLength + 1] << 8));
  }
  const std::uint8_t* DocText() const { return block + kOffsetDocText; }
  std::uint8_t BarAttr() const { return block[kOffsetBarAttr]; }
  std::uint8_t NormalAttr() const { return block[kOffsetNormalAttr]; }
  std::uint8_t HighlightAttr() const { return block[kOffsetHighlightAttr]; }
  // The block stands for a document stored after the program (an extended image).
  bool SaysExtended() const {
    if (DocLength() != kExtendedDocLength) return false;
    for (std::size_t i = 0; i < kExtendedNoticeLength; ++i)
      if (DocText()[i] != static_cast<std::uint8_t>(kExtendedNotice[i])) return false;
    return true;
  }
};

// The image built into this program (image/ library). Read through a barrier so that the
// compiler never folds its bytes into code: the document tool replaces them in a built program.
const std::uint8_t* BuiltInImage();

}  // namespace dv
