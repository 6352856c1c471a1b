// What a terminal can do, as terminfo describes it: the strings and flags the presenter uses,
// read once by a thin loader so that everything else works on plain data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dv {

// The strings a terminal is driven by, in terminfo's notation, by the names terminfo gives
// them. The line-drawing set is acsc's pairs (VT100 name, character to send), smacs and rmacs
// switching to it and back, enacs enabling it first; TitlePush and TitlePop save and restore the
// window title around the program's own (xterm's title stack), which terminfo does not name.
enum class Cap : std::uint8_t {
  Cup, Hpa, Vpa, Cuf, Cuf1, Cub1, Cuu, Cuu1, Cud1, Cr,
  Csr, Ind, Indn, Ri, Rin, Dl, Dl1, Il, Il1,
  El, Ech, Clear,
  Smcup, Rmcup, Civis, Cnorm,
  Sgr0, Bold, Smul, Rev, Blink, Setaf, Setab,
  Bel, Ss, Se, Tsl, Fsl,
  Acsc, Smacs, Rmacs, Enacs,
  TitlePush, TitlePop
};
constexpr std::size_t kCapCount = static_cast<std::size_t>(Cap::TitlePop) + 1;

struct TerminalCaps {
  // Parameterised strings, by Cap; empty where the terminal lacks them.
  std::array<std::string, kCapCount> strings;
  std::string& operator[](Cap cap) { return strings[static_cast<std::size_t>(cap)]; }
  const std::string& operator[](Cap cap) const { return strings[static_cast<std::size_t>(cap)]; }
  // xterm's private modes for the mouse wheel and the Alt key (1007, 1036, 1039) are known.
  bool xtermModes = false;
  // The key strings the terminal sends (terminfo's standard k* capabilities): name and bytes.
  std::vector<std::pair<std::string, std::string>> keyStrings;
  bool bce = false;
  bool autoMargin = false;  // am: writing the last column wraps
  bool lateWrap = false;    // xenl: the wrap waits for the next character
  bool hasStatusLine = false;
  int colours = 0;
  // setaf/setab take a colour as 0xRRGGBB (terminfo's direct-colour entries: colors of 2^24 or
  // more, or the RGB flag); below 8 they still name the ANSI colours.
  bool directColour = false;
  // A 256-colour terminal that also takes 38;2;R;G;B and 48;2;R;G;B (terminfo's Tc or RGB
  // flag, or COLORTERM=truecolor or 24bit).
  bool trueColour = false;
  // setaf/setab are the ECMA-48 forms (3x/4x, 9x/10x, 38;5;n/48;5;n) and bold, underline,
  // reverse and blink are 1, 4, 7 and 5: colours and attributes combine into one SGR.
  bool ecmaSgr = false;

  bool CanAddress() const { return !(*this)[Cap::Cup].empty(); }
  // Whether colours go to the terminal as their exact RGB values.
  bool RgbColours() const { return directColour || trueColour; }
};

// Expands a terminfo string with up to two parameters; empty for an empty capability.
std::string ExpandCap(const std::string& cap, int p1 = 0, int p2 = 0);

// Works out ecmaSgr from the strings.
void DetectEcmaSgr(TerminalCaps& caps);

// Works out directColour and trueColour from colours, setaf and terminfo's RGB and Tc flags.
void ChooseColourForm(TerminalCaps& caps, bool rgbFlag, bool tcFlag);

// COLORTERM's value (null: unset): truecolor or 24bit on a 256-colour terminal is trueColour.
void UseColourTermSetting(TerminalCaps& caps, const char* colourTerm);

// The capabilities of a well-known ECMA-48 terminal with the given number of colours (256, 16,
// 8 or 0): for tests and as the reference of what the combined forms mean.
TerminalCaps EcmaCaps(int colours);

// Whether a terminal type is one of xterm's kind by its name (xterm, and the types that name
// themselves after it), and whether it keeps a title stack (those, tmux and rxvt).
bool NamedLikeXterm(const char* term);
bool KeepsTitleStack(const char* term);

// Reads the terminal type's description. Fails with a one-line reason in error when the type is
// unknown or cannot place the cursor.
bool LoadTerminalCaps(const char* term, int fd, TerminalCaps& caps, std::string& error);

}  // namespace dv
