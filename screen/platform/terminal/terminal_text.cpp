// Glyph choice for cells and the conversion of the exit transcript.
#include "screen/platform/terminal/terminal_text.h"

#include <cstdlib>

#include "screen/cp437.h"
#include "screen/platform/terminal/terminal_settings.h"

namespace dv {

char32_t CellGlyph(std::uint8_t byte, bool utf8) {
  // Every code page 437 glyph is one column wide in Unicode, so none shifts the row.
  if (utf8) return Cp437ToUnicode(byte);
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

bool LocaleIsUtf8() {
  return CharacterSetIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

std::vector<std::string> WrapWords(const std::string& text, int width) {
  const std::size_t room = width > 0 ? static_cast<std::size_t>(width) : 1;
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    const std::string& line = lines.back();
    const std::size_t need = line.empty() ? word.size() : line.size() + 1 + word.size();
    if (need > room && !lines.back().empty()) lines.emplace_back();
    while (word.size() > room) {
      lines.back() = word.substr(0, room);
      word.erase(0, room);
      lines.emplace_back();
    }
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  return lines;
}

}  // namespace dv
