// Glyph choice for cells and the conversion of the exit transcript.
#include "screen/platform/terminal/terminal_text.h"

#include <cwchar>

#include "screen/cp437.h"

namespace dv {

char32_t CellGlyph(std::uint8_t byte, bool utf8) {
  if (utf8) {
    const char32_t cp = Cp437ToUnicode(byte);
    // A glyph the locale does not know, or one it draws double-width, would shift the row.
    if (::wcwidth(static_cast<wchar_t>(cp)) == 1) return cp;
  }
  const char c = Cp437ToAscii(byte);
  return (c >= 0x20 && c < 0x7F) ? static_cast<char32_t>(c) : U'?';
}

std::string TranscriptForTerminal(const std::string& transcript, bool utf8) {
  std::string out;
  for (unsigned char b : transcript) {
    switch (b) {
      case '\r':
      case '\n':
      case '\b':
        out.push_back(static_cast<char>(b));
        break;
      case 7:  // the bell rang while the program ran
        break;
      default:
        AppendUtf8(out, CellGlyph(b, utf8));
        break;
    }
  }
  return out;
}

}  // namespace dv
