// The key decoder: xterm-style CSI and SS3 sequences (with their modifier parameters), the Linux
// console's and rxvt's variants, Esc-prefixed and 8-bit Alt keys and UTF-8 characters. What each
// sequence means is data in the tables below; the state machine only splits the bytes into
// sequences by ECMA-48's rules, so a sequence no table lists is consumed whole and does nothing.
#include "platform/terminal/key_decoder.h"

#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "screen/cp437.h"
#include "screen/pc_keys.h"

namespace dv {

namespace {

using Kind = DecodedKey::Kind;
namespace pk = pc_key;

constexpr std::uint8_t kEsc = pk::kEsc;
constexpr std::size_t kMaxParams = 32;  // longer than any key's sequence

// A key that terminals send as a sequence, with its PC scan code plain and with each modifier.
// The PC keyboard gives the shifted cursor and editing keys the codes of the plain ones.
struct NamedKey {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr NamedKey kUpKey{pk::kUp, pk::kUp, pk::kCtrlUp, pk::kAltUp};
constexpr NamedKey kDownKey{pk::kDown, pk::kDown, pk::kCtrlDown, pk::kAltDown};
constexpr NamedKey kLeftKey{pk::kLeft, pk::kLeft, pk::kCtrlLeft, pk::kAltLeft};
constexpr NamedKey kRightKey{pk::kRight, pk::kRight, pk::kCtrlRight, pk::kAltRight};
constexpr NamedKey kHomeKey{pk::kHome, pk::kHome, pk::kCtrlHome, pk::kAltHome};
constexpr NamedKey kEndKey{pk::kEnd, pk::kEnd, pk::kCtrlEnd, pk::kAltEnd};
constexpr NamedKey kPgUpKey{pk::kPgUp, pk::kPgUp, pk::kCtrlPgUp, pk::kAltPgUp};
constexpr NamedKey kPgDnKey{pk::kPgDn, pk::kPgDn, pk::kCtrlPgDn, pk::kAltPgDn};
constexpr NamedKey kInsKey{pk::kIns, pk::kIns, pk::kCtrlIns, pk::kAltIns};
constexpr NamedKey kDelKey{pk::kDel, pk::kDel, pk::kCtrlDel, pk::kAltDel};
constexpr NamedKey kCentreKey{pk::kKeypadCentre, pk::kKeypadCentre, pk::kKeypadCentre,
                           pk::kKeypadCentre};
constexpr NamedKey kBackTabKey{pk::kShiftTab, pk::kShiftTab, pk::kShiftTab, pk::kShiftTab};

// F1..F10 follow each other in every column; F11 and F12 come from the enhanced keyboard.
constexpr NamedKey FunctionKey(int n) {
  if (n == 11) return {pk::kF11, pk::kShiftF11, pk::kCtrlF11, pk::kAltF11};
  if (n == 12) return {pk::kF12, pk::kShiftF12, pk::kCtrlF12, pk::kAltF12};
  const auto i = static_cast<std::uint8_t>(n - 1);
  return {static_cast<std::uint8_t>(pk::kF1 + i), static_cast<std::uint8_t>(pk::kShiftF1 + i),
          static_cast<std::uint8_t>(pk::kCtrlF1 + i), static_cast<std::uint8_t>(pk::kAltF1 + i)};
}

// A function key that the terminal sends already shifted (the Linux console's, rxvt's and the
// VT220's F13..F20 are Shift-F3..F10 of a PC keyboard); Ctrl and Alt stay those of the key.
constexpr NamedKey ShiftedFunctionKey(int n) {
  const NamedKey k = FunctionKey(n);
  return {k.shift, k.shift, k.ctrl, k.alt};
}

// What a final byte stands for: a named key, or a plain character (the application keypad).
struct FinalEntry {
  char final;
  bool isChar;
  NamedKey key;
  std::uint8_t ch;
};

constexpr FinalEntry Key(char f, NamedKey k) { return {f, false, k, 0}; }
constexpr FinalEntry Char(char f, char c) { return {f, true, {}, static_cast<std::uint8_t>(c)}; }
// rxvt's lower-case arrows carry their modifier in the final byte: Shift after CSI, Ctrl after SS3.
constexpr FinalEntry ShiftArrow(char f, NamedKey k) {
  return {f, false, {k.shift, k.shift, k.ctrl, k.alt}, 0};
}
constexpr FinalEntry CtrlArrow(char f, NamedKey k) {
  return {f, false, {k.ctrl, k.ctrl, k.ctrl, k.alt}, 0};
}

// ESC [ <final> and ESC [ 1 ; <modifier> <final>. E and G are the keypad's centre key.
constexpr std::array kCsiFinals = {
    Key('A', kUpKey),          Key('B', kDownKey),          Key('C', kRightKey),
    Key('D', kLeftKey),        Key('H', kHomeKey),          Key('F', kEndKey),
    Key('E', kCentreKey),      Key('G', kCentreKey),        Key('P', FunctionKey(1)),
    Key('Q', FunctionKey(2)), Key('R', FunctionKey(3)), Key('S', FunctionKey(4)),
    Key('Z', kBackTabKey),
    ShiftArrow('a', kUpKey),   ShiftArrow('b', kDownKey),   ShiftArrow('c', kRightKey),
    ShiftArrow('d', kLeftKey),
};

// ESC O <final>, ESC O <modifier> <final>: cursor keys, F1..F4 (the VT100's PF1..PF4), rxvt's
// Ctrl arrows and the application keypad, whose keys type their characters.
constexpr std::array kSs3Finals = {
    Key('A', kUpKey),   Key('B', kDownKey),  Key('C', kRightKey), Key('D', kLeftKey),
    Key('H', kHomeKey), Key('F', kEndKey),   Key('E', kCentreKey), Key('P', FunctionKey(1)),
    Key('Q', FunctionKey(2)), Key('R', FunctionKey(3)), Key('S', FunctionKey(4)),
    CtrlArrow('a', kUpKey), CtrlArrow('b', kDownKey), CtrlArrow('c', kRightKey),
    CtrlArrow('d', kLeftKey),
    Char('M', '\r'), Char('X', '='),  Char('j', '*'),   Char('k', '+'),
    Char('l', ','),  Char('m', '-'),  Char('n', '.'),   Char('o', '/'),
    Char('p', '0'),  Char('q', '1'),  Char('r', '2'),   Char('s', '3'),
    Char('t', '4'),  Char('u', '5'),  Char('v', '6'),   Char('w', '7'),
    Char('x', '8'),  Char('y', '9'),
};

// ESC [ <number> ~ (VT220 style, used by xterm, tmux, screen, the Linux console, rxvt, PuTTY).
// 1 and 4 are the VT220's Find and Select, which sit where a PC has Home and End.
struct TildeEntry {
  int number;
  NamedKey key;
};

constexpr std::array kTildeKeys = {
    TildeEntry{1, kHomeKey}, TildeEntry{2, kInsKey},  TildeEntry{3, kDelKey},
    TildeEntry{4, kEndKey},  TildeEntry{5, kPgUpKey}, TildeEntry{6, kPgDnKey},
    TildeEntry{7, kHomeKey}, TildeEntry{8, kEndKey},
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

// rxvt ends the VT220 form with its own byte for the modifier: $ Shift, ^ Ctrl, @ Ctrl-Shift.
// The value is an xterm modifier parameter; ~ carries its modifier as the second number.
struct TildeFinal {
  char final;
  int modifier;
};

constexpr std::array kTildeFinals = {TildeFinal{'~', 0}, TildeFinal{'$', 2}, TildeFinal{'^', 5},
                                     TildeFinal{'@', 6}};

// The Linux console's ESC [ [ A .. E for F1..F5.
constexpr std::string_view kLinuxFunctionFinals = "ABCDE";

// Esc (or the eighth bit) with a character: an Alt chord. Letters and digits have their own
// tables in pc_keys.h; the rest that the PC keyboard gives a code are here. Alt-Space is the
// Space character and Esc Tab is Shift-Tab (the Linux console's back-tab, tmux's M-Tab).
struct AltChordEntry {
  char ch;
  DecodedKey key;
};

constexpr std::array kAltChords = {
    AltChordEntry{' ', CharKey(pk::kSpace)},
    AltChordEntry{'\t', ExtendedKey(pk::kShiftTab)},
    AltChordEntry{'\x08', ExtendedKey(pk::kAltBackspace)},
    AltChordEntry{'\x7F', ExtendedKey(pk::kAltBackspace)},
    AltChordEntry{'\r', ExtendedKey(pk::kAltEnter)},
    AltChordEntry{'[', ExtendedKey(pk::kAltLeftBracket)},
    AltChordEntry{']', ExtendedKey(pk::kAltRightBracket)},
    AltChordEntry{';', ExtendedKey(pk::kAltSemicolon)},
    AltChordEntry{'\'', ExtendedKey(pk::kAltQuote)},
    AltChordEntry{'`', ExtendedKey(pk::kAltBackquote)},
    AltChordEntry{'\\', ExtendedKey(pk::kAltBackslash)},
    AltChordEntry{',', ExtendedKey(pk::kAltComma)},
    AltChordEntry{'.', ExtendedKey(pk::kAltPeriod)},
    AltChordEntry{'/', ExtendedKey(pk::kAltSlash)},
    AltChordEntry{'-', ExtendedKey(pk::kAltMinus)},
    AltChordEntry{'=', ExtendedKey(pk::kAltEquals)},
};

// An Alt chord without a PC code: an extended key that no key table lists.
constexpr DecodedKey kChordWithoutCode = ExtendedKey(pk::kAltWithoutCode);

DecodedKey AltChord(std::uint8_t ch) {
  if (const std::uint8_t letter = pk::AltLetter(static_cast<char>(ch)); letter != 0 && ch < 0x80)
    return {Kind::Extended, letter};
  if (ch >= '0' && ch <= '9') return {Kind::Extended, pk::AltDigit(ch - '0')};
  for (const AltChordEntry& e : kAltChords)
    if (static_cast<std::uint8_t>(e.ch) == ch) return e.key;
  return kChordWithoutCode;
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

// Splits "a;b" into numbers; empty fields are absent. Fails on anything but digits and ';'
// (private markers, sub-parameters, intermediates: no key has them).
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

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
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
  for (const TildeFinal& tf : kTildeFinals) {
    if (static_cast<std::uint8_t>(tf.final) != final) continue;
    for (const TildeEntry& e : kTildeKeys) {
      if (e.number != n[0]) continue;
      const int modifier = tf.modifier != 0 ? tf.modifier : (count >= 2 ? n[1] : 1);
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

// terminfo's names of the keys docview reads, for the key strings of the running terminal. The
// keypad's corners are left out: in the application keypad's form they type their digits.
struct CapabilityKey {
  std::string_view name;
  std::uint8_t scan;
};

constexpr std::array kCapabilityKeys = {
    CapabilityKey{"kcuu1", pk::kUp},    CapabilityKey{"kcud1", pk::kDown},
    CapabilityKey{"kcub1", pk::kLeft},  CapabilityKey{"kcuf1", pk::kRight},
    CapabilityKey{"khome", pk::kHome},  CapabilityKey{"kend", pk::kEnd},
    CapabilityKey{"kich1", pk::kIns},   CapabilityKey{"kdch1", pk::kDel},
    CapabilityKey{"kpp", pk::kPgUp},    CapabilityKey{"knp", pk::kPgDn},
    CapabilityKey{"kcbt", pk::kShiftTab}, CapabilityKey{"kri", pk::kUp},
    CapabilityKey{"kind", pk::kDown},
};

}  // namespace

std::optional<DecodedKey> KeyOfCapability(const std::string& name) {
  for (const CapabilityKey& k : kCapabilityKeys)
    if (k.name == name) return DecodedKey{Kind::Extended, k.scan};
  // kf1..kf12; the higher numbers mean different keys on different terminals.
  if (name.size() >= 3 && name.size() <= 4 && name.compare(0, 2, "kf") == 0 &&
      AllDigits(std::string_view(name).substr(2))) {
    const int n = std::stoi(name.substr(2));
    if (n >= 1 && n <= 12) return DecodedKey{Kind::Extended, FunctionKey(n).plain};
  }
  return std::nullopt;
}

std::vector<KeyString> KeyStringsOf(const std::vector<std::pair<std::string, std::string>>& caps) {
  std::vector<KeyString> keys;
  for (const auto& [name, bytes] : caps)
    if (const auto key = KeyOfCapability(name)) keys.push_back({bytes, *key});
  return keys;
}

KeyDecoder::KeyDecoder(bool utf8, std::uint64_t escapeTimeoutMs, std::uint64_t sequenceTimeoutMs)
    : utf8_(utf8), timeoutMs_(escapeTimeoutMs), sequenceTimeoutMs_(sequenceTimeoutMs) {}

void KeyDecoder::AddKeyStrings(const std::vector<KeyString>& keys) {
  own_.insert(own_.end(), keys.begin(), keys.end());
}

std::uint64_t KeyDecoder::WaitMs() const {
  return state_ == State::Escape || state_ == State::StringStart ? timeoutMs_ : sequenceTimeoutMs_;
}

void KeyDecoder::Feed(std::uint8_t byte, std::uint64_t nowMs, std::vector<DecodedKey>& out) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= WaitMs()) GiveUp(out);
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
    case State::StringStart:
    case State::String:
    case State::StringEsc:
      InString(byte, out);
      break;
  }
}

// A report's bytes are dropped up to its end: BEL or ST; CAN and SUB cancel it. An Esc inside it
// that does not make ST ends it and begins a sequence of its own.
void KeyDecoder::InString(std::uint8_t byte, std::vector<DecodedKey>& out) {
  constexpr std::uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A;
  if (state_ == State::StringEsc) {
    if (byte == '\\') {
      state_ = State::Ground;  // ST
      return;
    }
    state_ = State::Escape;
    AfterEscape(byte, out);
    return;
  }
  state_ = State::String;
  if (byte == kBel || byte == kCan || byte == kSub) {
    state_ = State::Ground;
  } else if (byte == kEsc) {
    state_ = State::StringEsc;
  }
}

void KeyDecoder::Expire(std::uint64_t nowMs, std::vector<DecodedKey>& out) {
  if (state_ != State::Ground && nowMs - lastByteMs_ >= WaitMs()) GiveUp(out);
}

std::optional<std::uint64_t> KeyDecoder::Deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByteMs_ + WaitMs();
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<DecodedKey>& out) {
  switch (byte) {
    case 0x00:  // Ctrl-@ (Ctrl-Space): the PC gives it as an extended key
      out.push_back({Kind::Extended, pk::kCtrlAt});
      return;
    case 0x08:
    case 0x7F:  // both Backspace conventions
      out.push_back({Kind::Char, pk::kBackspace});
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
  if (byte < 0x80) {
    out.push_back({Kind::Char, byte});
  } else if (!utf8_) {
    out.push_back(AltChord(byte & 0x7F));  // 8-bit meta: the eighth bit is Alt
  } else if (StartUtf8(byte)) {
    altUtf8_ = false;
  }
  // Otherwise a stray continuation byte or an invalid lead: dropped.
}

// Begins a UTF-8 character at its lead byte; false for a byte that cannot lead one.
bool KeyDecoder::StartUtf8(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    codePoint_ = lead & 0x1F;
    utf8Left_ = 1;
    minCodePoint_ = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    codePoint_ = lead & 0x0F;
    utf8Left_ = 2;
    minCodePoint_ = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    codePoint_ = lead & 0x07;
    utf8Left_ = 3;
    minCodePoint_ = 0x10000;
  } else {
    return false;
  }
  state_ = State::Utf8;
  return true;
}

void KeyDecoder::InUtf8(std::uint8_t byte, std::vector<DecodedKey>& out) {
  if ((byte & 0xC0) != 0x80) {  // broken character: drop it, take the byte afresh
    if (altUtf8_) out.push_back(kChordWithoutCode);
    altUtf8_ = false;
    state_ = State::Ground;
    Ground(byte, out);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  state_ = State::Ground;
  const bool alt = altUtf8_;
  altUtf8_ = false;
  if (alt) {
    out.push_back(kChordWithoutCode);  // Alt with a character outside ASCII has no PC code
    return;
  }
  const bool valid = codePoint_ >= minCodePoint_ && codePoint_ <= 0x10FFFF &&
                     (codePoint_ < 0xD800 || codePoint_ > 0xDFFF);
  if (!valid) return;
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
  if (byte == 'P' || byte == ']') {
    state_ = State::StringStart;
    stringIntroducer_ = byte;
    return;
  }
  state_ = State::Ground;
  if (byte >= 0x80 && utf8_) {
    // Alt with a UTF-8 character: the whole character is read, then counts as one chord.
    if (StartUtf8(byte)) {
      altUtf8_ = true;
    } else {
      out.push_back(kChordWithoutCode);
    }
    return;
  }
  out.push_back(AltChord(byte));
}

void KeyDecoder::InSequence(std::uint8_t byte, std::vector<DecodedKey>& out) {
  if (state_ == State::CsiBracket) {
    if (byte < 0x20 || byte > 0x7E) {  // cut short: the byte counts on its own
      state_ = State::Ground;
      altPrefix_ = false;
      Ground(byte, out);
      return;
    }
    state_ = State::Ground;
    const std::size_t i = kLinuxFunctionFinals.find(static_cast<char>(byte));
    if (i != std::string_view::npos) {
      out.push_back({Kind::Extended, WithModifier(FunctionKey(static_cast<int>(i) + 1), 1,
                                                  altPrefix_)});
    } else {
      EmitOwn("\x1b[[" + std::string(1, static_cast<char>(byte)), out);
    }
    altPrefix_ = false;
    return;
  }
  if (state_ == State::Csi && params_.empty() && byte == '[') {
    state_ = State::CsiBracket;
    return;
  }
  // rxvt's $ closes its VT220 form (a plain number); elsewhere $ is an intermediate byte.
  const bool rxvtDollar = byte == '$' && state_ == State::Csi && AllDigits(params_);
  if (byte >= 0x20 && byte <= 0x3F && !rxvtDollar) {  // parameter and intermediate bytes
    if (params_.size() < kMaxParams) {
      params_.push_back(static_cast<char>(byte));
    } else {
      params_.back() = '!';  // too long for any key: spoil it so that it is dropped
    }
    return;
  }
  if ((byte >= 0x40 && byte <= 0x7E) || rxvtDollar) {
    EndSequence(byte, out);
    return;
  }
  // A control byte or a byte from 80h up cuts the sequence short; it counts on its own.
  state_ = State::Ground;
  altPrefix_ = false;
  params_.clear();
  Ground(byte, out);
}

void KeyDecoder::EndSequence(std::uint8_t final, std::vector<DecodedKey>& out) {
  const State was = state_;
  const bool alt = altPrefix_;
  state_ = State::Ground;
  altPrefix_ = false;
  const std::size_t before = out.size();
  if (was == State::Csi) {
    EmitCsi(params_, final, alt, out);
  } else {
    EmitSs3(params_, final, alt, out);
  }
  if (out.size() == before)
    EmitOwn((was == State::Csi ? "\x1b[" : "\x1bO") + params_ + static_cast<char>(final), out);
  params_.clear();
}

void KeyDecoder::EmitOwn(const std::string& sequence, std::vector<DecodedKey>& out) const {
  for (const KeyString& k : own_) {
    if (k.bytes == sequence) {
      out.push_back(k.key);
      return;
    }
  }
}

void KeyDecoder::GiveUp(std::vector<DecodedKey>& out) {
  // Esc alone is the Esc key; Esc [ and Esc O alone were Alt-[ and Alt-O. A sequence cut off
  // after its parameters began is dropped whole, with the Esc of an Alt before it.
  const bool cutOff = (state_ == State::Csi || state_ == State::Ss3) && !params_.empty();
  if (altPrefix_ && !cutOff && state_ != State::CsiBracket) out.push_back({Kind::Char, kEsc});
  altPrefix_ = false;
  if (state_ == State::Escape) {
    out.push_back({Kind::Char, kEsc});
  } else if (state_ == State::Csi && params_.empty()) {
    out.push_back(AltChord('['));
  } else if (state_ == State::Ss3 && params_.empty()) {
    out.push_back(AltChord('O'));
  } else if (state_ == State::Utf8 && altUtf8_) {
    out.push_back(kChordWithoutCode);
  } else if (state_ == State::StringStart) {
    out.push_back(AltChord(stringIntroducer_));  // nothing followed: Alt-P or Alt-]
  }
  altUtf8_ = false;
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
