// The PC keyboard's key codes, the one vocabulary of keys for the decoder, the key tables and
// the tests. A character key arrives as its code; an extended key as 0 followed by its scan code.
#pragma once

#include <cstdint>

namespace dv {

// One key as the keyboard hands it over: a character's code, or an extended key's scan code.
struct PcKey {
  std::uint8_t code = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};

}  // namespace dv

namespace dv::pc_key {

// Character keys.
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlL = 0x0C;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kExtendedPrefix = 0x00;

// Extended (scan) codes of the unmodified keys.
constexpr std::uint8_t kShiftTab = 0x0F;
constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr std::uint8_t kF10 = 0x44;
constexpr std::uint8_t kHome = 0x47;
constexpr std::uint8_t kUp = 0x48;
constexpr std::uint8_t kPgUp = 0x49;
constexpr std::uint8_t kLeft = 0x4B;
constexpr std::uint8_t kRight = 0x4D;
constexpr std::uint8_t kEnd = 0x4F;
constexpr std::uint8_t kDown = 0x50;
constexpr std::uint8_t kPgDn = 0x51;
constexpr std::uint8_t kKeypadCentre = 0x4C;  // keypad 5 with Num Lock off
constexpr std::uint8_t kIns = 0x52;
constexpr std::uint8_t kDel = 0x53;
constexpr std::uint8_t kF11 = 0x85;
constexpr std::uint8_t kF12 = 0x86;

// Shift-, Ctrl- and Alt-F1 start runs of ten codes (F1..F10).
constexpr std::uint8_t kShiftF1 = 0x54;
constexpr std::uint8_t kCtrlF1 = 0x5E;
constexpr std::uint8_t kAltF1 = 0x68;
constexpr std::uint8_t kShiftF11 = 0x87, kShiftF12 = 0x88;
constexpr std::uint8_t kCtrlF11 = 0x89, kCtrlF12 = 0x8A;
constexpr std::uint8_t kAltF11 = 0x8B, kAltF12 = 0x8C;

// Ctrl and Alt forms of the cursor keys.
constexpr std::uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75, kCtrlPgDn = 0x76,
                       kCtrlHome = 0x77, kCtrlPgUp = 0x84, kCtrlUp = 0x8D, kCtrlDown = 0x91,
                       kCtrlIns = 0x92, kCtrlDel = 0x93;
constexpr std::uint8_t kAltHome = 0x97, kAltUp = 0x98, kAltPgUp = 0x99, kAltLeft = 0x9B,
                       kAltRight = 0x9D, kAltEnd = 0x9F, kAltDown = 0xA0, kAltPgDn = 0xA1,
                       kAltIns = 0xA2, kAltDel = 0xA3;

// Alt-1..Alt-9 are 78h..80h, Alt-0 81h.
constexpr std::uint8_t kAlt1 = 0x78;
constexpr std::uint8_t kAlt0 = 0x81;
// Alt-Space: the PC keyboard gives the Space character itself (scan 39h, ASCII 20h).
constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kAltRightBracket = 0x1B;

// Alt with the other keys of the main block that have a code of their own.
constexpr std::uint8_t kAltBackspace = 0x0E, kAltLeftBracket = 0x1A, kAltEnter = 0x1C,
                       kAltSemicolon = 0x27, kAltQuote = 0x28, kAltBackquote = 0x29,
                       kAltBackslash = 0x2B, kAltComma = 0x33, kAltPeriod = 0x34,
                       kAltSlash = 0x35, kAltMinus = 0x82, kAltEquals = 0x83;
// Ctrl-Space (Ctrl-@): the PC gives the NUL character with scan code 03h, an extended key.
constexpr std::uint8_t kCtrlAt = 0x03;

// An Alt chord the PC keyboard has no code for (Alt with "!", with a control character, with a
// character outside ASCII). The PC has no extended key FFh, so no key table lists it and the chord
// does nothing; it is never the Esc key.
constexpr std::uint8_t kAltWithoutCode = 0xFF;

// Alt with a letter (either case): the PC's code is the scan code of the letter's key, by its row
// (Alt-Q 10h .. Alt-P 19h, Alt-A 1Eh .. Alt-L 26h, Alt-Z 2Ch .. Alt-M 32h). 0: not a letter.
constexpr std::uint8_t AltLetter(char letter) {
  constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kRowStart[] = {0x10, 0x1E, 0x2C};
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  for (int row = 0; row < 3; ++row)
    for (int i = 0; kRows[row][i] != '\0'; ++i)
      if (kRows[row][i] == letter) return static_cast<std::uint8_t>(kRowStart[row] + i);
  return 0;
}

// Alt with a digit 0..9.
constexpr std::uint8_t AltDigit(int digit) {
  return digit == 0 ? kAlt0 : static_cast<std::uint8_t>(kAlt1 + digit - 1);
}

// Function key n (1..12) with no modifier.
constexpr std::uint8_t FunctionKey(int n) {
  return n <= 10 ? static_cast<std::uint8_t>(kF1 + n - 1) : (n == 11 ? kF11 : kF12);
}

}  // namespace dv::pc_key
