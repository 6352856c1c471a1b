// The key decoder: xterm-style CSI and SS3 sequences (with their modifier parameters), the Linux
// console's and rxvt's variants, Esc-prefixed Alt keys and UTF-8 characters, all as tables.
#include "screen/platform/terminal/key_decoder.h"

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "screen/cp437.h"

namespace dv {

namespace {

using Kind = DecodedKey::Kind;

// A key that terminals send as a sequence, with its PC scan code plain and with each modifier.
struct NamedKey {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr NamedKey kUp{0x48, 0x48, 0x8D, 0x98};
constexpr NamedKey kDown{0x50, 0x50, 0x91, 0xA0};
constexpr NamedKey kLeft{0x4B, 0x4B, 0x73, 0x9B};
constexpr NamedKey kRight{0x4D, 0x4D, 0x74, 0x9D};
constexpr NamedKey kHome{0x47, 0x47, 0x77, 0x97};
constexpr NamedKey kEnd{0x4F, 0x4F, 0x75, 0x9F};
constexpr NamedKey kPgUp{0x49, 0x49, 0x84, 0x99};
constexpr NamedKey kPgDn{0x51, 0x51, 0x76, 0xA1};
constexpr NamedKey kIns{0x52, 0x52, 0x92, 0xA2};
constexpr NamedKey kDel{0x53, 0x53, 0x93, 0xA3};
constexpr NamedKey kBackTab{0x0F, 0x0F, 0x0F, 0x0F};

// F1..F10 follow each other in every column; F11 and F12 come from the enhanced keyboard.
constexpr NamedKey FunctionKey(int n) {
  if (n == 11) return {0x85, 0x87, 0x89, 0x8B};
  if (n == 12) return {0x86, 0x88, 0x8A, 0x8C};
  const auto i = static_cast<std::uint8_t>(n - 1);
  return {static_cast<std::uint8_t>(0x3B + i), static_cast<std::uint8_t>(0x54 + i),
          static_cast<std::uint8_t>(0x5E + i), static_cast<std::uint8_t>(0x68 + i)};
}

// A function key that the terminal sends already shifted (the Linux console's and rxvt's
// Shift-F3..F10 are their F13..F20); the Ctrl and Alt forms stay those of the key.
constexpr NamedKey ShiftedFunctionKey(int n) {
  const NamedKey k = FunctionKey(n);
  return {k.shift, k.shift, k.ctrl, k.alt};
}

// What a final byte of a CSI or SS3 sequence stands for: a named key, or a plain character
// (the keypad in application mode).
struct FinalEntry {
  char final;
  bool isChar;
  NamedKey key;
  std::uint8_t ch;
};

constexpr FinalEntry Key(char f, NamedKey k) { return {f, false, k, 0}; }
constexpr FinalEntry Char(char f, char c) { return {f, true, {}, static_cast<std::uint8_t>(c)}; }

// ESC [ <final> and ESC [ 1 ; <modifier> <final>.
constexpr std::array kCsiFinals = {
    Key('A', kUp),  Key('B', kDown),        Key('C', kRight),       Key('D', kLeft),
    Key('H', kHome), Key('F', kEnd),        Key('P', FunctionKey(1)), Key('Q', FunctionKey(2)),
    Key('R', FunctionKey(3)), Key('S', FunctionKey(4)), Key('Z', kBackTab),
};

// ESC O <final>, ESC O <modifier> <final>: cursor keys, F1..F4, the application keypad.
constexpr std::array kSs3Finals = {
    Key('A', kUp),   Key('B', kDown),  Key('C', kRight), Key('D', kLeft),
    Key('H', kHome), Key('F', kEnd),   Key('P', FunctionKey(1)), Key('Q', FunctionKey(2)),
    Key('R', FunctionKey(3)), Key('S', FunctionKey(4)), Char('M', '\r'), Char('X', '='),
    Char('j', '*'),  Char('k', '+'),   Char('l', ','),   Char('m', '-'),
    Char('n', '.'),  Char('o', '/'),   Char('p', '0'),   Char('q', '1'),
    Char('r', '2'),  Char('s', '3'),   Char('t', '4'),   Char('u', '5'),
    Char('v', '6'),  Char('w', '7'),   Char('x', '8'),   Char('y', '9'),
};

// ESC [ <number> ~ (VT220 style, used by xterm, tmux, screen, the Linux console and rxvt).
struct TildeEntry {
  int number;
  NamedKey key;
};

constexpr std::array kTildeKeys = {
    TildeEntry{1, kHome},  TildeEntry{2, kIns},   TildeEntry{3, kDel},  TildeEntry{4, kEnd},
    TildeEntry{5, kPgUp},  TildeEntry{6, kPgDn},  TildeEntry{7, kHome}, TildeEntry{8, kEnd},
    TildeEntry{11, FunctionKey(1)}, TildeEntry{12, FunctionKey(2)}, TildeEntry{13, FunctionKey(3)},
    TildeEntry{14, FunctionKey(4)}, TildeEntry{15, FunctionKey(5)}, TildeEntry{17, FunctionKey(6)},
    TildeEntry{18, FunctionKey(7)}, TildeEntry{19, FunctionKey(8)}, TildeEntry{20, FunctionKey(9)},
    TildeEntry{21, FunctionKey(10)}, TildeEntry{23, FunctionKey(11)},
    TildeEntry{24, FunctionKey(12)}, TildeEntry{25, ShiftedFunctionKey(3)},
    TildeEntry{26, ShiftedFunctionKey(4)}, TildeEntry{28, ShiftedFunctionKey(5)},
    TildeEntry{29, ShiftedFunctionKey(6)}, TildeEntry{31, ShiftedFunctionKey(7)},
    TildeEntry{32, ShiftedFunctionKey(8)}, TildeEntry{33, ShiftedFunctionKey(9)},
    TildeEntry{34, ShiftedFunctionKey(10)},
};

// The Linux console's ESC [ [ A .. E for F1..F5.
constexpr std::string_view kLinuxFunctionFinals = "ABCDE";

// Esc followed by a character: the PC's Alt key codes.
struct AltEntry {
  std::uint8_t ch;
  std::uint8_t scan;
};

constexpr std::array kAltKeys = {
    AltEntry{'q', 0x10}, AltEntry{'w', 0x11}, AltEntry{'e', 0x12}, AltEntry{'r', 0x13},
    AltEntry{'t', 0x14}, AltEntry{'y', 0x15}, AltEntry{'u', 0x16}, AltEntry{'i', 0x17},
    AltEntry{'o', 0x18}, AltEntry{'p', 0x19}, AltEntry{'[', 0x1A}, AltEntry{']', 0x1B},
    AltEntry{'a', 0x1E}, AltEntry{'s', 0x1F}, AltEntry{'d', 0x20}, AltEntry{'f', 0x21},
    AltEntry{'g', 0x22}, AltEntry{'h', 0x23}, AltEntry{'j', 0x24}, AltEntry{'k', 0x25},
    AltEntry{'l', 0x26}, AltEntry{';', 0x27}, AltEntry{'\'', 0x28}, AltEntry{'`', 0x29},
    AltEntry{'\\', 0x2B}, AltEntry{'z', 0x2C}, AltEntry{'x', 0x2D}, AltEntry{'c', 0x2E},
    AltEntry{'v', 0x2F}, AltEntry{'b', 0x30}, AltEntry{'n', 0x31}, AltEntry{'m', 0x32},
    AltEntry{',', 0x33}, AltEntry{'.', 0x34}, AltEntry{'/', 0x35}, AltEntry{'1', 0x78},
    AltEntry{'2', 0x79}, AltEntry{'3', 0x7A}, AltEntry{'4', 0x7B}, AltEntry{'5', 0x7C},
    AltEntry{'6', 0x7D}, AltEntry{'7', 0x7E}, AltEntry{'8', 0x7F}, AltEntry{'9', 0x80},
    AltEntry{'0', 0x81}, AltEntry{'-', 0x82}, AltEntry{'=', 0x83}, AltEntry{0x7F, 0x0E},
    AltEntry{0x08, 0x0E}, AltEntry{'\r', 0x1C},
};

constexpr std::uint8_t kEsc = 0x1B;

std::optional<std::uint8_t> AltScan(std::uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<std::uint8_t>(ch - 'A' + 'a');
  for (const AltEntry& e : kAltKeys)
    if (e.ch == ch) return e.scan;
  return std::nullopt;
}

// The xterm modifier parameter (1 + shift 1, alt 2, ctrl 4, meta 8) picks the PC code; Alt wins
// over Ctrl, Ctrl over Shift, as the PC keyboard has one code per key and shift state. alt: the
// sequence came after an Esc of its own (rxvt's and others' Alt).
std::uint8_t WithModifier(const NamedKey& key, int modifier, bool alt) {
  const int bits = (modifier > 1 ? modifier - 1 : 0) | (alt ? 2 : 0);
  if (bits & (2 | 8)) return key.alt;
  if (bits & 4) return key.ctrl;
  if (bits & 1) return key.shift;
  return key.plain;
}

// Splits "a;b" into numbers; empty fields are absent. Fails on anything but digits and ';'.
bool ParseNumbers(std::string_view text, std::array<int, 2>& numbers, int& count) {
  count = 0;
  numbers = {0, 0};
  std::size_t start = 0;
  for (int field = 0; start <= text.size(); ++field) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    if (field >= 2) return false;
    if (!part.empty()) {
      int value = 0;
      const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
      if (ec != std::errc() || ptr != part.data() + part.size()) return false;
      numbers[field] = value;
    }
    count = field + 1;
    start = end + 1;
  }
  return true;
}

template <std::size_t N>
const FinalEntry* FindFinal(const std::array<FinalEntry, N>& table, std::uint8_t final) {
  for (const FinalEntry& e : table)
    if (static_cast<std::uint8_t>(e.final) == final) return &e;
  return nullptr;
}

void EmitFinal(const FinalEntry& e, int modifier, bool alt, std::vector<DecodedKey>& out) {
  if (e.isChar) {
    out.push_back({Kind::Char, e.ch});
  } else {
    out.push_back({Kind::Extended, WithModifier(e.key, modifier, alt)});
  }
}

// Decodes the parameters and final byte of ESC [ ... ; unknown sequences give nothing.
void EmitCsi(std::string_view params, std::uint8_t final, bool alt,
             std::vector<DecodedKey>& out) {
  std::array<int, 2> n{};
  int count = 0;
  if (!ParseNumbers(params, n, count)) return;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    for (const TildeEntry& e : kTildeKeys) {
      if (e.number != n[0]) continue;
      int modifier = count >= 2 ? n[1] : 1;
      if (final == '^') modifier = 5;  // rxvt: Ctrl
      if (final == '$') modifier = 2;  // rxvt: Shift
      if (final == '@') modifier = 5;  // rxvt: Ctrl-Shift
      out.push_back({Kind::Extended, WithModifier(e.key, modifier, alt)});
      return;
    }
    return;
  }
  if (const FinalEntry* e = FindFinal(kCsiFinals, final)) {
    // ESC [ 1 ; 5 A is the usual form; a lone number stands for the modifier in older ones.
    const int modifier = count >= 2 ? n[1] : (n[0] > 1 ? n[0] : 1);
    EmitFinal(*e, modifier, alt, out);
  }
}

void EmitSs3(std::string_view params, std::uint8_t final, bool alt,
             std::vector<DecodedKey>& out) {
  std::array<int, 2> n{};
  int count = 0;
  if (!ParseNumbers(params, n, count) || count > 1) return;
  if (const FinalEntry* e = FindFinal(kSs3Finals, final)) EmitFinal(*e, n[0], alt, out);
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, std::uint64_t escapeTimeoutMs)
    : utf8_(utf8), timeoutMs_(escapeTimeoutMs) {}

void KeyDecoder::Feed(std::uint8_t byte, std::uint64_t nowMs, std::vector<DecodedKey>& out) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= timeoutMs_) GiveUp(out);
  lastByteMs_ = nowMs;
  switch (state_) {
    case State::Ground:
      Ground(byte, out);
      break;
    case State::Escape:
      AfterEscape(byte, out);
      break;
    case State::Csi:
    case State::CsiBracket:
    case State::Ss3:
      InSequence(byte, out);
      break;
    case State::Utf8:
      InUtf8(byte, out);
      break;
  }
}

void KeyDecoder::Expire(std::uint64_t nowMs, std::vector<DecodedKey>& out) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= timeoutMs_) GiveUp(out);
}

std::optional<std::uint64_t> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByteMs_ + timeoutMs_;
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<DecodedKey>& out) {
  switch (byte) {
    case 0x00:  // Ctrl-@ (Ctrl-Space): the PC gives it as an extended key
      out.push_back({Kind::Extended, 0x03});
      return;
    case 0x08:
    case 0x7F:  // both Backspace conventions
      out.push_back({Kind::Char, 0x08});
      return;
    case 0x1A:  // Ctrl-Z: raw mode delivers it as a byte
      out.push_back({Kind::Suspend, 0});
      return;
    case kEsc:
      state_ = State::Escape;
      return;
    default:
      break;
  }
  if (byte < 0x80 || !utf8_) {
    out.push_back({Kind::Char, byte});
    return;
  }
  // A UTF-8 lead byte; stray continuation bytes and invalid leads are dropped.
  if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1F;
    utf8Left_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0F;
    utf8Left_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07;
    utf8Left_ = 3;
  } else {
    return;
  }
  state_ = State::Utf8;
}

void KeyDecoder::InUtf8(std::uint8_t byte, std::vector<DecodedKey>& out) {
  if ((byte & 0xC0) != 0x80) {  // broken character: drop it, take the byte afresh
    state_ = State::Ground;
    Ground(byte, out);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  state_ = State::Ground;
  if (const auto b = UnicodeToCp437(codePoint_)) out.push_back({Kind::Char, *b});
}

void KeyDecoder::AfterEscape(std::uint8_t byte, std::vector<DecodedKey>& out) {
  params_.clear();
  if (altPrefix_ && byte != '[' && byte != 'O') {
    // Esc Esc and not a sequence: the first one was the Esc key.
    out.push_back({Kind::Char, kEsc});
    altPrefix_ = false;
  }
  if (byte == '[') {
    state_ = State::Csi;
    return;
  }
  if (byte == 'O') {
    state_ = State::Ss3;
    return;
  }
  if (byte == kEsc) {  // Esc Esc: an Alt key's sequence, or the Esc key and what follows
    altPrefix_ = true;
    return;
  }
  state_ = State::Ground;
  if (const auto scan = AltScan(byte)) {
    out.push_back({Kind::Extended, *scan});
    return;
  }
  // No Alt code for this character: the Esc key, then the character on its own.
  out.push_back({Kind::Char, kEsc});
  Ground(byte, out);
}

void KeyDecoder::InSequence(std::uint8_t byte, std::vector<DecodedKey>& out) {
  if (state_ == State::CsiBracket) {
    state_ = State::Ground;
    const std::size_t i = kLinuxFunctionFinals.find(static_cast<char>(byte));
    if (i != std::string_view::npos)
      out.push_back({Kind::Extended, WithModifier(FunctionKey(static_cast<int>(i) + 1), 1,
                                                  altPrefix_)});
    altPrefix_ = false;
    return;
  }
  if (state_ == State::Csi && params_.empty() && byte == '[') {
    state_ = State::CsiBracket;
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
    if (params_.size() < 32) {
      params_.push_back(static_cast<char>(byte));
    } else {
      params_.back() = '!';  // too long for any key: spoil it so that it is dropped
    }
    return;
  }
  const State was = state_;
  const bool alt = altPrefix_;
  state_ = State::Ground;
  altPrefix_ = false;
  if (byte >= 0x40 && byte <= 0x7E) {
    if (was == State::Csi) {
      EmitCsi(params_, byte, alt, out);
    } else {
      EmitSs3(params_, byte, alt, out);
    }
    return;
  }
  // A control byte cuts the sequence short; it counts on its own.
  Ground(byte, out);
}

void KeyDecoder::GiveUp(std::vector<DecodedKey>& out) {
  // Esc alone is the Esc key; Esc [ and Esc O alone were Alt-[ and Alt-O.
  if (altPrefix_) out.push_back({Kind::Char, kEsc});
  altPrefix_ = false;
  if (state_ == State::Escape) {
    out.push_back({Kind::Char, kEsc});
  } else if (state_ == State::Csi && params_.empty()) {
    out.push_back({Kind::Extended, *AltScan('[')});
  } else if (state_ == State::Ss3 && params_.empty()) {
    out.push_back({Kind::Extended, *AltScan('o')});
  }
  state_ = State::Ground;
  params_.clear();
}

std::vector<DecodedKey> DecodeKeys(const std::string& bytes, bool utf8) {
  KeyDecoder decoder(utf8);
  std::vector<DecodedKey> out;
  for (unsigned char b : bytes) decoder.Feed(b, 0, out);
  decoder.Expire(std::numeric_limits<std::uint64_t>::max() / 2, out);
  return out;
}

}  // namespace dv
