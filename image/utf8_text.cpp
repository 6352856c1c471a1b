// UTF-8 decoding for the document files.
#include "image/utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "screen/cp437.h"

namespace dv {

// Takes the sequence length from the lead byte, then folds in six bits per continuation byte.
// FirstInvalidUtf8 steps by that length and stops at 0. The index i must be below s.size(), since
// the lead byte is read unchecked.
Decoded DecodeUtf8(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return {};
  }
  // Must precede the loop, which would read past the end of a truncated sequence.
  if (i + length > s.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // C0 AF decodes to 2F, below the two-byte least of 80, so the overlong form is refused.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

std::size_t FirstInvalidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeUtf8(s, i);
    if (d.length == 0) return i;
    i += d.length;
  }
  return s.size();
}

std::string CodePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  std::string name = buffer;
  name += " '";
  AppendUtf8(name, cp);
  name += "'";
  return name;
}

}  // namespace dv
