// Code page 437: the glyph of every byte as Unicode, an ASCII stand-in, and the way back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dv {

// The glyph the PC shows for the byte (byte 0 as a blank, FFh as a no-break space).
char32_t Cp437ToUnicode(std::uint8_t byte);
// A printable ASCII character standing in for the glyph where no UTF-8 is available.
char Cp437ToAscii(std::uint8_t byte);
// The byte whose glyph is the character; 20h for a blank, never 0.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);
// Appends the UTF-8 form of the code point.
void AppendUtf8(std::string& out, char32_t cp);
// Writes the UTF-8 form of the code point (up to 4 bytes) at `to`; how many bytes it took.
std::size_t Utf8Bytes(char32_t cp, char* to);

}  // namespace dv
