// Every key string that the installed terminfo entries list, read through tigetstr, decoded: the
// keys docview knows arrive as their PC code, and no key string leaks bytes as keys of its own.
// A new terminal type needs only a new name in the list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pc_keys.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_caps.h"

// Last: term.h defines a macro for every capability name.
#include <term.h>

namespace dv {
namespace {

using Kind = DecodedKey::Kind;
namespace pk = pc_key;

struct KeyString {
  std::string name;
  std::string bytes;
};

// The entry's key capabilities: the standard ones (named k...) and xterm's extended names for
// the modified cursor and editing keys. Empty when the entry is not installed.
std::optional<std::vector<KeyString>> LoadKeyStrings(const char* term) {
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != 0) return std::nullopt;  // 0 is OK
  std::set<std::string> names;
  for (int i = 0; strnames[i] != nullptr; ++i)
    if (strnames[i][0] == 'k') names.emplace(strnames[i]);
  for (const char* key : {"UP", "DN", "LFT", "RIT", "HOM", "END", "IC", "DC", "PRV", "NXT"})
    for (const char* modifier : {"", "3", "4", "5", "6", "7"})
      names.insert(std::string("k") + key + modifier);
  std::vector<KeyString> keys;
  for (const std::string& name : names) {
    const char* value = tigetstr(name.c_str());
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') continue;
    keys.push_back({name, value});
  }
  del_curterm(cur_term);
  return keys;
}

// The PC codes of a cursor or editing key: plain (also with Shift), with Ctrl, with Alt.
struct PcKey {
  std::string_view name;  // as terminfo's modified-key names spell it
  std::string_view plainName;  // the standard capability of the unmodified key
  std::uint8_t plain, ctrl, alt;
};

constexpr PcKey kPcKeys[] = {
    {"UP", "kcuu1", pk::kUp, pk::kCtrlUp, pk::kAltUp},
    {"DN", "kcud1", pk::kDown, pk::kCtrlDown, pk::kAltDown},
    {"LFT", "kcub1", pk::kLeft, pk::kCtrlLeft, pk::kAltLeft},
    {"RIT", "kcuf1", pk::kRight, pk::kCtrlRight, pk::kAltRight},
    {"HOM", "khome", pk::kHome, pk::kCtrlHome, pk::kAltHome},
    {"END", "kend", pk::kEnd, pk::kCtrlEnd, pk::kAltEnd},
    {"IC", "kich1", pk::kIns, pk::kCtrlIns, pk::kAltIns},
    {"DC", "kdch1", pk::kDel, pk::kCtrlDel, pk::kAltDel},
    {"PRV", "kpp", pk::kPgUp, pk::kCtrlPgUp, pk::kAltPgUp},
    {"NXT", "knp", pk::kPgDn, pk::kCtrlPgDn, pk::kAltPgDn},
};

enum class Modifier { None, Shift, Ctrl, Alt };

// xterm's modifier numbers in the extended names: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl,
// 6 Ctrl-Shift, 7 Ctrl-Alt. The PC has one code per key and state: Alt before Ctrl before Shift.
Modifier FromXtermNumber(int n) {
  const int bits = n - 1;
  if (bits & 2) return Modifier::Alt;
  if (bits & 4) return Modifier::Ctrl;
  return Modifier::Shift;
}

std::uint8_t FunctionKeyCode(int n, Modifier m) {
  const int i = n - 1;
  switch (m) {
    case Modifier::None:
      return pk::FunctionKey(n);
    case Modifier::Shift:
      return n <= 10 ? static_cast<std::uint8_t>(pk::kShiftF1 + i)
                     : (n == 11 ? pk::kShiftF11 : pk::kShiftF12);
    case Modifier::Ctrl:
      return n <= 10 ? static_cast<std::uint8_t>(pk::kCtrlF1 + i)
                     : (n == 11 ? pk::kCtrlF11 : pk::kCtrlF12);
    case Modifier::Alt:
      return n <= 10 ? static_cast<std::uint8_t>(pk::kAltF1 + i)
                     : (n == 11 ? pk::kAltF11 : pk::kAltF12);
  }
  return 0;
}

// kfN. Entries that go past kf20 group their function keys by twelve as xterm does (kf13..kf24
// Shift, kf25..kf36 Ctrl, kf37..kf48 Ctrl-Shift, kf49..kf60 Alt, kf61.. Alt-Shift). The others
// number them as the DEC terminals do, where the PC's Shift-F3..F10 send F13..F20.
std::optional<DecodedKey> FunctionKeyFor(int n, bool groupsOfTwelve) {
  if (n >= 1 && n <= 12) return ExtendedKey(FunctionKeyCode(n, Modifier::None));
  if (!groupsOfTwelve) {
    if (n >= 13 && n <= 20) return ExtendedKey(FunctionKeyCode(n - 10, Modifier::Shift));
    return std::nullopt;
  }
  constexpr Modifier kGroups[] = {Modifier::None, Modifier::Shift, Modifier::Ctrl,
                                  Modifier::Ctrl, Modifier::Alt,   Modifier::Alt};
  const int group = (n - 1) / 12;
  if (group >= 6) return std::nullopt;
  return ExtendedKey(FunctionKeyCode((n - 1) % 12 + 1, kGroups[group]));
}

// The VT100's application keypad, which entries name in several ways (vt100 calls its keypad
// keys F0 and F5..F10, others give them the keypad-corner names): each key types its character.
// ESC O P..S are its PF1..PF4, which every PC-minded entry sends for F1..F4 (PuTTY also for its
// keypad's Num Lock, /, * and -).
std::optional<DecodedKey> VtKeypadKey(std::string_view bytes) {
  if (bytes.size() != 3 || bytes.substr(0, 2) != "\x1BO") return std::nullopt;
  const char final = bytes[2];
  if (final >= 'P' && final <= 'S') return ExtendedKey(pk::FunctionKey(final - 'P' + 1));
  if (final >= 'p' && final <= 'y') return CharKey(static_cast<std::uint8_t>('0' + final - 'p'));
  constexpr std::string_view kFinals = "lmnM";
  constexpr std::string_view kChars = ",-.\r";
  if (const auto i = kFinals.find(final); i != std::string_view::npos) return CharKey(kChars[i]);
  return std::nullopt;
}

// What the other capability names mean on a PC keyboard.
struct NamedExpectation {
  std::string_view name;
  DecodedKey key;
};

const NamedExpectation kNamedKeys[] = {
    {"kbs", CharKey(pk::kBackspace)},
    {"kcbt", ExtendedKey(pk::kShiftTab)},
    {"kent", CharKey(pk::kEnter)},
    {"kri", ExtendedKey(pk::kUp)},
    {"kind", ExtendedKey(pk::kDown)},
    // The keypad with Num Lock off, by position, and its operators.
    {"ka1", ExtendedKey(pk::kHome)},
    {"ka2", ExtendedKey(pk::kUp)},
    {"ka3", ExtendedKey(pk::kPgUp)},
    {"kb1", ExtendedKey(pk::kLeft)},
    {"kb2", ExtendedKey(pk::kKeypadCentre)},
    {"kb3", ExtendedKey(pk::kRight)},
    {"kc1", ExtendedKey(pk::kEnd)},
    {"kc2", ExtendedKey(pk::kDown)},
    {"kc3", ExtendedKey(pk::kPgDn)},
    {"kbeg", ExtendedKey(pk::kKeypadCentre)},
    {"kp5", ExtendedKey(pk::kKeypadCentre)},
    {"kpADD", CharKey('+')},
    {"kpSUB", CharKey('-')},
    {"kpMUL", CharKey('*')},
    {"kpDIV", CharKey('/')},
    {"kpDOT", CharKey('.')},
    {"kpCMA", CharKey(',')},
    {"kpZRO", CharKey('0')},
};

// The key a capability stands for, where it is one of the keys docview reads.
std::optional<DecodedKey> ExpectedKey(const KeyString& k, bool groupsOfTwelve) {
  if (const auto keypad = VtKeypadKey(k.bytes)) return keypad;
  const std::string_view name = k.name;
  for (const NamedExpectation& e : kNamedKeys)
    if (e.name == name) return e.key;
  if (name.size() >= 3 && name.substr(0, 2) == "kf" &&
      std::isdigit(static_cast<unsigned char>(name[2])))
    return FunctionKeyFor(std::stoi(std::string(name.substr(2))), groupsOfTwelve);
  for (const PcKey& key : kPcKeys) {
    if (name == key.plainName) return ExtendedKey(key.plain);
    if (name.substr(1, key.name.size()) != key.name || name.size() > key.name.size() + 2)
      continue;
    const std::string_view suffix = name.substr(1 + key.name.size());
    if (suffix.size() == 1 && !std::isdigit(static_cast<unsigned char>(suffix[0]))) continue;
    const Modifier m = suffix.empty() ? Modifier::Shift : FromXtermNumber(suffix[0] - '0');
    return ExtendedKey(m == Modifier::Ctrl ? key.ctrl : m == Modifier::Alt ? key.alt : key.plain);
  }
  return std::nullopt;
}

std::string Shown(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "\\E";
    } else if (c < 0x20 || c >= 0x7F) {
      s += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

void PrintKeys(const std::vector<DecodedKey>& keys, std::ostream& os) {
  for (const DecodedKey& k : keys)
    os << (k.kind == Kind::Char ? " char " : k.kind == Kind::Extended ? " ext " : " suspend ")
       << std::hex << int(k.code) << std::dec;
}

class TerminfoKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoKeys, EachKeyStringGivesItsKeyAndLeavesTheNextWhole) {
  const auto keys = LoadKeyStrings(GetParam());
  if (!keys) GTEST_SKIP() << "no terminfo entry " << GetParam() << " installed";
  bool groupsOfTwelve = false;
  for (const KeyString& k : *keys)
    if (k.name.size() > 2 && k.name.substr(0, 2) == "kf" &&
        std::isdigit(static_cast<unsigned char>(k.name[2])) &&
        std::stoi(k.name.substr(2)) > 20)
      groupsOfTwelve = true;
  int checked = 0;
  for (const KeyString& k : *keys) {
    if (k.name == "kmous") continue;  // the start of a mouse report, never sent on its own
    const std::vector<DecodedKey> alone = DecodeKeys(k.bytes);
    const std::vector<DecodedKey> withX = DecodeKeys(k.bytes + "x");
    std::ostringstream got;
    PrintKeys(withX, got);
    const std::string where = k.name + "=" + Shown(k.bytes) + " gave" + got.str();
    if (const auto expected = ExpectedKey(k, groupsOfTwelve)) {
      ++checked;
      EXPECT_EQ(alone, std::vector<DecodedKey>{*expected}) << where;
      EXPECT_EQ(withX, (std::vector<DecodedKey>{*expected, CharKey('x')})) << where;
    } else {
      // A key docview does not read: one key at most, and never its bytes as characters.
      ASSERT_FALSE(withX.empty()) << where;
      EXPECT_EQ(withX.back(), CharKey('x')) << where;
      EXPECT_LE(withX.size(), 2u) << where;
      EXPECT_EQ(alone.size(), withX.size() - 1) << where;
    }
  }
  // An entry always lists at least its cursor keys and some function keys.
  EXPECT_GE(checked, 8) << GetParam();
}

std::string TerminalName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Entry, TerminfoKeys,
                         ::testing::Values("xterm", "xterm-256color", "screen", "screen-256color",
                                           "tmux-256color", "linux", "vt100", "vt220",
                                           "rxvt-unicode-256color", "putty"),
                         TerminalName);

// Entries whose keys the built-in tables do not all know (ansi's Ins is Esc [ L): with the
// entry's own strings added, as the program adds them at start, every key it names decodes.
TEST(TerminfoKeys, TheEntrysOwnStringsMakeEveryKeyItNamesDecode) {
  for (const char* term : {"ansi", "xterm-256color", "linux"}) {
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(LoadTerminalCaps(term, -1, caps, error)) << error;
    const std::vector<dv::KeyString> own = KeyStringsOf(caps.keyStrings);
    EXPECT_GE(own.size(), 6u) << term;
    for (const dv::KeyString& k : own) {
      KeyDecoder d(true);
      d.AddKeyStrings(own);
      std::vector<DecodedKey> out;
      for (unsigned char b : k.bytes + "x") d.Feed(b, 0, out);
      d.Expire(10 * kSequenceTimeoutMs, out);
      EXPECT_EQ(out, (std::vector<DecodedKey>{k.key, CharKey('x')}))
          << term << " " << Shown(k.bytes);
    }
  }
  TerminalCaps ansi;
  std::string error;
  ASSERT_TRUE(LoadTerminalCaps("ansi", -1, ansi, error));
  KeyDecoder d(true);
  d.AddKeyStrings(KeyStringsOf(ansi.keyStrings));
  std::vector<DecodedKey> out;
  for (unsigned char b : std::string("\x1B[L")) d.Feed(b, 0, out);
  EXPECT_EQ(out, std::vector<DecodedKey>{ExtendedKey(pk::kIns)});
}

}  // namespace
}  // namespace dv
