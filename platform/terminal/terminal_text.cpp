// Glyph choice for cells and the conversion of the exit transcript.
#include "platform/terminal/terminal_text.h"

#include <cstdlib>

#include "screen/cp437.h"
#include "platform/terminal/terminal_settings.h"

namespace dv {

char32_t CellGlyph(std::uint8_t byte, bool utf8) {
  // Every code page 437 glyph is one column wide in Unicode, so none shifts the row.
  if (utf8) return Cp437ToUnicode(byte);
  const char c = Cp437ToAscii(byte);
  return (c >= 0x20 && c < 0x7F) ? static_cast<char32_t>(c) : U'?';
}

namespace {

struct AcsGlyph {
  char32_t glyph;
  char acs;
};

// The box drawing block U+2500..U+256C by the directions of its lines, and the symbols of the
// line-drawing set that code page 437 has.
constexpr AcsGlyph kAcsGlyphs[] = {
    {U'\u2500', 'q'}, {U'\u2502', 'x'}, {U'\u250C', 'l'}, {U'\u2510', 'k'}, {U'\u2514', 'm'},
    {U'\u2518', 'j'}, {U'\u251C', 't'}, {U'\u2524', 'u'}, {U'\u252C', 'w'}, {U'\u2534', 'v'},
    {U'\u253C', 'n'}, {U'\u2550', 'q'}, {U'\u2551', 'x'}, {U'\u2552', 'l'}, {U'\u2553', 'l'},
    {U'\u2554', 'l'}, {U'\u2555', 'k'}, {U'\u2556', 'k'}, {U'\u2557', 'k'}, {U'\u2558', 'm'},
    {U'\u2559', 'm'}, {U'\u255A', 'm'}, {U'\u255B', 'j'}, {U'\u255C', 'j'}, {U'\u255D', 'j'},
    {U'\u255E', 't'}, {U'\u255F', 't'}, {U'\u2560', 't'}, {U'\u2561', 'u'}, {U'\u2562', 'u'},
    {U'\u2563', 'u'}, {U'\u2564', 'w'}, {U'\u2565', 'w'}, {U'\u2566', 'w'}, {U'\u2567', 'v'},
    {U'\u2568', 'v'}, {U'\u2569', 'v'}, {U'\u256A', 'n'}, {U'\u256B', 'n'}, {U'\u256C', 'n'},
    {U'\u2592', 'a'}, {U'\u00B0', 'f'}, {U'\u00B1', 'g'}, {U'\u2264', 'y'}, {U'\u2265', 'z'},
    {U'\u03C0', '{'}, {U'\u00A3', '}'}, {U'\u00B7', '~'},
};

}  // namespace

char AcsCharFor(char32_t glyph) {
  for (const AcsGlyph& g : kAcsGlyphs)
    if (g.glyph == glyph) return g.acs;
  return 0;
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
