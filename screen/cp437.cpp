// The code page 437 glyph table, written once as data.
#include "screen/cp437.h"

#include <array>

namespace dv {

namespace {

// Converts between screen bytes, Unicode code points and ASCII through constant tables indexed by
// byte. The tables leave out 20h..7Eh, where byte and character are equal, and 7Fh, which is
// handled in code. The way back searches the same tables in reverse, so one edit to a glyph
// changes both directions. The UTF-8 functions are independent of the tables and keep no state.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char16_t, 128> kHighGlyphs = {
    // 80h
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC,
    0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC,
    0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7,
    0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// ASCII stand-ins: 00h..1Fh, then 7Fh, then 80h..FFh.
constexpr char kControlAscii[] = " @@vvccoOoOMFdd*><|!PS_|^v><LH^v";
// Ends at AFh, so Cp437ToAscii must deal with B0h and above before it could index past the 48
// characters.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUclYPf"
    "aiounNao?--24!<>";  // 80h..AFh

}  // namespace

// The order of the tests keeps the indexes in range: the last line is reached with 80h..FFh, which
// gives 0..127.
char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return 0x2302;
  return kHighGlyphs[byte - 0x80];
}

char Cp437ToAscii(std::uint8_t byte) {
  if (byte < 0x20) return kControlAscii[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return '^';
  if (byte < 0xB0) return kHighAscii[byte - 0x80];
  if (byte <= 0xB2) return '#';
  if (byte == 0xDB || (byte >= 0xDC && byte <= 0xDF)) return '#';
  // Decides by glyph instead of listing bytes: BAh becomes U+2551 and so '|', CDh becomes U+2550
  // and so '-', while C9h, a corner, falls through to '+'.
  if (byte < 0xE0) {
    // Box drawing: vertical pieces, horizontal pieces and corners or crossings.
    const char32_t cp = Cp437ToUnicode(byte);
    if (cp == 0x2502 || cp == 0x2551) return '|';
    if (cp == 0x2500 || cp == 0x2550) return '-';
    return '+';
  }
  // One character for each byte E0h..FFh, in order; E3h takes index 3, 'p', and FFh the closing
  // blank.
  constexpr char kGreek[] = "aBGpSsmtPTOd8pen=+><()/=o..Vn2# ";
  return kGreek[byte - 0xE0];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  // Starts at 1 because entry 0 is a blank, which the first test has already answered as 20h. The
  // results 01h..1Fh are glyph bytes: U+2022 gives 07h, whereas the control character U+0007
  // matches nothing and gives nullopt.
  for (int b = 1; b < 0x20; ++b)
    if (kControlGlyphs[b] == cp) return static_cast<std::uint8_t>(b);
  if (cp == 0x2302) return 0x7F;
  for (int b = 0; b < 128; ++b)
    if (kHighGlyphs[b] == cp) return static_cast<std::uint8_t>(0x80 + b);
  return std::nullopt;
}

std::size_t Utf8Bytes(char32_t cp, char* to) {
  if (cp < 0x80) {
    to[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    to[0] = static_cast<char>(0xC0 | (cp >> 6));
    to[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  // Three bytes carry 4, 6 and 6 bits: U+2551 becomes E2h 95h 91h.
  if (cp < 0x10000) {
    to[0] = static_cast<char>(0xE0 | (cp >> 12));
    to[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    to[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  to[0] = static_cast<char>(0xF0 | (cp >> 18));
  to[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  to[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  to[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  char bytes[4];
  // Utf8Bytes fills the buffer while the arguments are evaluated, before append reads it.
  out.append(bytes, Utf8Bytes(cp, bytes));
}

}  // namespace dv
