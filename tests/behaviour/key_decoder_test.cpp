// The terminal key decoder: the byte sequences terminals send, turned into PC key codes, and the
// timing that tells a lone Esc from an Alt key or the start of a sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/platform/terminal/key_decoder.h"

namespace dv {

// Readable failure messages for decoded keys.
void PrintTo(const DecodedKey& k, std::ostream* os) {
  const char* kind = k.kind == DecodedKey::Kind::Char       ? "char"
                     : k.kind == DecodedKey::Kind::Extended ? "ext"
                                                            : "suspend";
  *os << kind << " " << std::hex << int(k.code);
}

namespace {

using Kind = DecodedKey::Kind;

DecodedKey Ch(std::uint8_t c) { return {Kind::Char, c}; }
DecodedKey Ext(std::uint8_t scan) { return {Kind::Extended, scan}; }

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<DecodedKey> keys;
};

void ExpectCases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_EQ(DecodeKeys(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, OrdinaryKeys) {
  ExpectCases({
      {"letters", "aZ5", {Ch('a'), Ch('Z'), Ch('5')}},
      {"Enter is CR", "\r", {Ch(13)}},
      {"Backspace as DEL", "\x7F", {Ch(8)}},
      {"Backspace as BS", "\x08", {Ch(8)}},
      {"Tab", "\t", {Ch(9)}},
      {"Ctrl-C stays a key", "\x03", {Ch(3)}},
      {"Ctrl-Z asks to suspend", "\x1A", {DecodedKey{Kind::Suspend, 0}}},
      {"lone Esc", "\x1B", {Ch(27)}},
      {"Esc Esc", "\x1B\x1B", {Ch(27), Ch(27)}},
      {"Ctrl-Space", std::string(1, '\0'), {Ext(0x03)}},
  });
}

TEST(KeyDecoder, FunctionKeysInEveryForm) {
  ExpectCases({
      {"F1 SS3", "\x1BOP", {Ext(0x3B)}},
      {"F4 SS3", "\x1BOS", {Ext(0x3E)}},
      {"F1 VT220", "\x1B[11~", {Ext(0x3B)}},
      {"F5", "\x1B[15~", {Ext(0x3F)}},
      {"F6", "\x1B[17~", {Ext(0x40)}},
      {"F10", "\x1B[21~", {Ext(0x44)}},
      {"F1 CSI", "\x1B[P", {Ext(0x3B)}},
      {"Shift-F1", "\x1B[1;2P", {Ext(0x54)}},
      {"Shift-F10", "\x1B[21;2~", {Ext(0x5D)}},
      {"Ctrl-F1", "\x1B[1;5P", {Ext(0x5E)}},
      {"Ctrl-F5", "\x1B[15;5~", {Ext(0x62)}},
      {"Ctrl-F10", "\x1B[21;5~", {Ext(0x67)}},
      {"Alt-F1", "\x1B[1;3P", {Ext(0x68)}},
      {"Alt-F10", "\x1B[21;3~", {Ext(0x71)}},
      {"Shift-F2 SS3 with modifier", "\x1BO2Q", {Ext(0x55)}},
      {"Linux F1", "\x1B[[A", {Ext(0x3B)}},
      {"Linux F5", "\x1B[[E", {Ext(0x3F)}},
      {"F11", "\x1B[23~", {Ext(0x85)}},
      {"F12", "\x1B[24~", {Ext(0x86)}},
      {"Shift-F3 Linux and rxvt", "\x1B[25~", {Ext(0x56)}},
      {"Shift-F5 Linux and rxvt", "\x1B[28~", {Ext(0x58)}},
      {"Shift-F6 Linux and rxvt", "\x1B[29~", {Ext(0x59)}},
      {"Shift-F7 Linux and rxvt", "\x1B[31~", {Ext(0x5A)}},
      {"Shift-F10 Linux and rxvt", "\x1B[34~", {Ext(0x5D)}},
      {"Ctrl-Shift-F3 rxvt is Ctrl-F3", "\x1B[25^", {Ext(0x60)}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  ExpectCases({
      {"Up", "\x1B[A", {Ext(0x48)}},
      {"Down", "\x1B[B", {Ext(0x50)}},
      {"Right", "\x1B[C", {Ext(0x4D)}},
      {"Left", "\x1B[D", {Ext(0x4B)}},
      {"Up application mode", "\x1BOA", {Ext(0x48)}},
      {"Down application mode", "\x1BOB", {Ext(0x50)}},
      {"Home CSI", "\x1B[H", {Ext(0x47)}},
      {"Home VT220 (tmux)", "\x1B[1~", {Ext(0x47)}},
      {"Home SS3", "\x1BOH", {Ext(0x47)}},
      {"Home rxvt", "\x1B[7~", {Ext(0x47)}},
      {"End CSI", "\x1B[F", {Ext(0x4F)}},
      {"End VT220 (tmux)", "\x1B[4~", {Ext(0x4F)}},
      {"End SS3", "\x1BOF", {Ext(0x4F)}},
      {"End rxvt", "\x1B[8~", {Ext(0x4F)}},
      {"Ins", "\x1B[2~", {Ext(0x52)}},
      {"Del", "\x1B[3~", {Ext(0x53)}},
      {"PgUp", "\x1B[5~", {Ext(0x49)}},
      {"PgDn", "\x1B[6~", {Ext(0x51)}},
      {"Ctrl-PgUp", "\x1B[5;5~", {Ext(0x84)}},
      {"Ctrl-PgDn", "\x1B[6;5~", {Ext(0x76)}},
      {"Ctrl-PgUp rxvt", "\x1B[5^", {Ext(0x84)}},
      {"Ctrl-Home", "\x1B[1;5H", {Ext(0x77)}},
      {"Ctrl-Left", "\x1B[1;5D", {Ext(0x73)}},
      {"Shift-Up is Up", "\x1B[1;2A", {Ext(0x48)}},
      {"Shift-Tab", "\x1B[Z", {Ext(0x0F)}},
      {"keypad Enter", "\x1BOM", {Ch(13)}},
      {"keypad digit", "\x1BOq", {Ch('1')}},
  });
}

TEST(KeyDecoder, AltKeysByPcRowCodes) {
  ExpectCases({
      {"Alt-Q", "\x1Bq", {Ext(0x10)}},
      {"Alt-P", "\x1Bp", {Ext(0x19)}},
      {"Alt-A", "\x1B" "a", {Ext(0x1E)}},
      {"Alt-L", "\x1Bl", {Ext(0x26)}},
      {"Alt-Z", "\x1Bz", {Ext(0x2C)}},
      {"Alt-M", "\x1Bm", {Ext(0x32)}},
      {"Alt-F with Shift", "\x1B" "F", {Ext(0x21)}},
      {"Alt-1", "\x1B" "1", {Ext(0x78)}},
      {"Alt-9", "\x1B" "9", {Ext(0x80)}},
      {"Alt-0", "\x1B" "0", {Ext(0x81)}},
      {"Alt-]", "\x1B]", {Ext(0x1B)}},
      {"Alt-O alone", "\x1BO", {Ext(0x18)}},
      {"Alt-[ alone", "\x1B[", {Ext(0x1A)}},
      {"Esc and a character without an Alt code", "\x1B!", {Ch(27), Ch('!')}},
      {"Esc then Alt-x", "\x1B\x1Bx", {Ch(27), Ext(0x2D)}},
      // rxvt and others send Alt with a sequence as an Esc before it.
      {"Alt-F1 rxvt", "\x1B\x1B[11~", {Ext(0x68)}},
      {"Alt-F10 rxvt", "\x1B\x1B[21~", {Ext(0x71)}},
      {"Alt-F2 SS3 after Esc", "\x1B\x1BOQ", {Ext(0x69)}},
      {"Alt-Up after Esc", "\x1B\x1B[A", {Ext(0x98)}},
      {"Alt-F1 Linux form after Esc", "\x1B\x1B[[A", {Ext(0x68)}},
      {"Esc then Alt-[ alone", "\x1B\x1B[", {Ch(27), Ext(0x1A)}},
      {"three Escs", "\x1B\x1B\x1B", {Ch(27), Ch(27), Ch(27)}},
      {"Esc, then Esc and a letter", "\x1B\x1B\x1B" "d", {Ch(27), Ch(27), Ext(0x20)}},
  });
}

TEST(KeyDecoder, SequencesAndTextInOneBurst) {
  ExpectCases({
      {"keys after keys", "a\x1B[Ab\x1BOP\x1B[6~c",
       {Ch('a'), Ext(0x48), Ch('b'), Ext(0x3B), Ext(0x51), Ch('c')}},
      {"unknown sequences give nothing", "\x1B[200~x\x1B[?1;2c\x1B[99~y", {Ch('x'), Ch('y')}},
      {"a control byte cuts a sequence short", "\x1B[1\r", {Ch(13)}},
      {"an Esc inside a sequence starts afresh", "\x1B[1\x1B[B", {Ext(0x50)}},
      {"an overlong sequence is dropped", "\x1B[" + std::string(40, '1') + "~z", {Ch('z')}},
      {"an unfinished sequence is dropped", "\x1B[15;", {}},
  });
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  ExpectCases({
      {"e acute", "\xC3\xA9", {Ch(0x82)}},
      {"pound sign", "\xC2\xA3", {Ch(0x9C)}},
      {"full block", "\xE2\x96\x88", {Ch(0xDB)}},
      {"not in the code page", "\xE2\x82\xAC" "a", {Ch('a')}},
      {"broken character", "\xC3" "a", {Ch('a')}},
      {"stray continuation byte", "\xA9" "b", {Ch('b')}},
  });
  EXPECT_EQ(DecodeKeys("\xC3\xA9", false), (std::vector<DecodedKey>{Ch(0xC3), Ch(0xA9)}));
}

// Feeds bytes with their arrival times, expiring at the end as the platform's wait would.
std::vector<DecodedKey> Timed(const std::vector<std::pair<std::uint64_t, std::string>>& bursts,
                              std::uint64_t endMs) {
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  for (const auto& [at, bytes] : bursts)
    for (unsigned char b : bytes) d.Feed(b, at, out);
  d.Expire(endMs, out);
  return out;
}

TEST(KeyDecoder, ALateByteAfterEscIsItsOwnKey) {
  EXPECT_EQ(Timed({{1000, "\x1B"}, {1200, "f"}}, 1300), (std::vector{Ch(27), Ch('f')}));
  EXPECT_EQ(Timed({{1000, "\x1B"}, {1020, "f"}}, 1300), (std::vector{Ext(0x21)}));
  // F1 split across two reads close together is still F1; its tail never becomes a P.
  EXPECT_EQ(Timed({{1000, "\x1BO"}, {1010, "P"}}, 1300), (std::vector{Ext(0x3B)}));
  EXPECT_EQ(Timed({{1000, "\x1B["}, {1010, "1;5"}, {1030, "P"}}, 1300), (std::vector{Ext(0x5E)}));
}

TEST(KeyDecoder, DeadlineAndExpiry) {
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  EXPECT_FALSE(d.Deadline().has_value());
  d.Feed(0x1B, 500, out);
  ASSERT_TRUE(d.Deadline().has_value());
  EXPECT_EQ(*d.Deadline(), 500 + kEscapeTimeoutMs);
  d.Expire(500 + kEscapeTimeoutMs - 1, out);
  EXPECT_TRUE(out.empty());  // still waiting: it may be the start of a sequence
  d.Expire(500 + kEscapeTimeoutMs, out);
  EXPECT_EQ(out, (std::vector{Ch(27)}));
  EXPECT_FALSE(d.Deadline().has_value());
}

}  // namespace
}  // namespace dv
