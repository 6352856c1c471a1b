// Document file to document bytes. A text file is read as UTF-8 when all of it is valid UTF-8,
// and as code page 437 bytes otherwise; its line ends become CR and its escapes become bytes.
#include "image/document_source.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "image/document_image.h"
#include "screen/cp437.h"

namespace dv {

namespace {

struct Decoded {
  char32_t cp = 0;
  std::size_t length = 0;  // 0: not valid UTF-8
};

// One UTF-8 sequence at i: shortest forms only, no surrogates, nothing above U+10FFFF.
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
  if (i + length > s.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeUtf8(s, i);
    if (d.length == 0) return false;
    i += d.length;
  }
  return true;
}

std::optional<std::uint8_t> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Bytes that are markup in the body. Their glyphs cannot be typed as characters there: the
// reader would take them as codes.
constexpr std::uint8_t kMarkupBytes[] = {kCodeLineEnd, kCodeTab, kCodeLinkMarker, 3, 4, 5, 6, 16, 17};

bool IsMarkupByte(std::uint8_t b) {
  return std::find(std::begin(kMarkupBytes), std::end(kMarkupBytes), b) != std::end(kMarkupBytes);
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

std::string EscapeOf(std::uint8_t b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
  return buffer;
}

class TextConverter {
 public:
  TextConverter(std::string_view file, ConvertedDocument& out) : s_(file), out_(out) {}

  void Run() {
    out_.readAsUtf8 = IsValidUtf8(s_);
    std::size_t i = 0;
    if (out_.readAsUtf8 && s_.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte order mark
    while (i < s_.size()) i = Step(i);
    if (!out_.bytes.empty() && out_.bytes.back() != kCodeLineEnd) Emit(kCodeLineEnd);
  }

 private:
  // Converts the character at i; returns the index of the next one.
  std::size_t Step(std::size_t i) {
    const char c = s_[i];
    if (c == '\r' || c == '\n') {
      Emit(kCodeLineEnd);
      ++line_;
      column_ = 1;
      return (c == '\r' && i + 1 < s_.size() && s_[i + 1] == '\n') ? i + 2 : i + 1;
    }
    if (c == '\\') return Escape(i);
    if (!out_.readAsUtf8) {
      Emit(static_cast<std::uint8_t>(c));
      ++column_;
      return i + 1;
    }
    const Decoded d = DecodeUtf8(s_, i);
    Character(d.cp);
    ++column_;
    return i + d.length;
  }

  std::size_t Escape(std::size_t i) {
    if (i + 1 < s_.size() && s_[i + 1] == '\\') {
      Emit('\\');
      column_ += 2;
      return i + 2;
    }
    if (i + 3 < s_.size() && s_[i + 1] == 'x') {
      const std::optional<std::uint8_t> high = HexValue(s_[i + 2]);
      const std::optional<std::uint8_t> low = HexValue(s_[i + 3]);
      if (high && low) {
        Emit(static_cast<std::uint8_t>(*high * 16 + *low));
        column_ += 4;
        return i + 4;
      }
    }
    Error("a backslash starts an escape: \\xHH for the byte HH, \\\\ for a backslash");
    ++column_;
    return i + 1;
  }

  // A character of a UTF-8 file: ASCII and the control characters as themselves, everything
  // else as the code page 437 byte whose glyph it is.
  void Character(char32_t cp) {
    if (cp < 0x80) {
      Emit(static_cast<std::uint8_t>(cp));
      return;
    }
    const std::optional<std::uint8_t> b = UnicodeToCp437(cp);
    if (!b) {
      Error(CodePointName(cp) + " has no code page 437 form");
      return;
    }
    // The title shows style codes and link markers as glyphs; nowhere else can they be shown.
    const bool inTitle = lineEnds_ == 0 && !out_.bytes.empty() && IsHeaderFlag(out_.bytes[0]);
    const bool shownInTitle = *b != kCodeLineEnd && *b != kCodeTab;
    if (IsMarkupByte(*b) && !(inTitle && shownInTitle)) {
      Error(CodePointName(cp) + " is the glyph of the markup byte " + EscapeOf(*b) +
            ", which the reader takes as a code; write " + EscapeOf(*b) + " if the code is meant");
      return;
    }
    Emit(*b);
  }

  void Emit(std::uint8_t b) {
    out_.bytes.push_back(b);
    out_.sourceLine.push_back(line_);
    if (b == kCodeLineEnd) ++lineEnds_;
  }

  void Error(std::string message) { out_.errors.push_back({line_, column_, std::move(message)}); }

  std::string_view s_;
  ConvertedDocument& out_;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  std::uint32_t lineEnds_ = 0;
};

}  // namespace

ConvertedDocument ConvertDocument(std::string_view file, SourceMode mode) {
  ConvertedDocument out;
  if (mode == SourceMode::Text) {
    TextConverter(file, out).Run();
    return out;
  }
  std::uint32_t line = 1;
  for (const char c : file) {
    out.bytes.push_back(static_cast<std::uint8_t>(c));
    out.sourceLine.push_back(line);
    if (static_cast<std::uint8_t>(c) == kCodeLineEnd) ++line;
  }
  return out;
}

std::uint32_t SourceLineOf(const ConvertedDocument& doc, std::uint32_t position) {
  if (position == 0 || doc.sourceLine.empty()) return 1;
  return doc.sourceLine[std::min<std::size_t>(position, doc.sourceLine.size()) - 1];
}

}  // namespace dv
