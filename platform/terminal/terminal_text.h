// The characters the terminal is sent: code page 437 glyphs for the cells, and the text written
// after the program has left the alternate screen. No byte of the program's text reaches the
// terminal raw, so a document cannot send escape sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv {

// The character a cell's byte shows as: its code page 437 glyph when the terminal takes UTF-8
// (and shows that glyph one column wide), otherwise the ASCII stand-in.
char32_t CellGlyph(std::uint8_t byte, bool utf8);

// The VT100 line-drawing character (terminfo's acsc names) that draws a glyph: the box lines,
// double ones as single, and a few symbols; 0 for any other glyph.
char AcsCharFor(char32_t glyph);

// Standard output text for the terminal: CR, LF and BS kept, BEL dropped, every other byte as
// its glyph (UTF-8 or the ASCII stand-in).
std::string TranscriptForTerminal(const std::string& transcript, bool utf8);

// Whether the locale (from the environment) writes UTF-8.
bool LocaleIsUtf8();

// The words of a text in lines of at most width characters (a longer word is cut).
std::vector<std::string> WrapWords(const std::string& text, int width);

}  // namespace dv
