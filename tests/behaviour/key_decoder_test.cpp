// The terminal key decoder: the byte sequences terminals send, turned into PC key codes, and the
// timing that tells a lone Esc from an Alt key or the start of a sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/pc_keys.h"
#include "platform/terminal/key_decoder.h"

namespace dv {

// Readable failure messages for decoded keys.
void PrintTo(const DecodedKey& k, std::ostream* os) {
  // GoogleTest looks this function up through the namespace of DecodedKey, so it has to stand in
  // dv itself; inside the unnamed namespace that lookup would not see it.
  const char* kind = k.kind == DecodedKey::Kind::Char       ? "char"
                     : k.kind == DecodedKey::Kind::Extended ? "ext"
                                                            : "suspend";
  *os << kind << " " << std::hex << int(k.code);
}

namespace {

using Kind = DecodedKey::Kind;
namespace pk = pc_key;

struct KeyCase {
  const char* name;
  // A std::string can hold a NUL byte, but a plain literal would end at it, so rows with a NUL
  // build the string with an explicit length.
  std::string bytes;
  std::vector<DecodedKey> keys;
};

// DecodeKeys gets the whole byte string as one burst, in its default UTF-8 mode. EXPECT lets the
// remaining rows run after a failure, and the row's name tells which one it was.
void ExpectCases(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_EQ(DecodeKeys(c.bytes), c.keys) << c.name;
}

// DEL and BS both become character 8, so the reader needs to know just one Backspace. Ctrl-Z is
// not passed on as a character but as a key of the Suspend kind. A lone Esc comes out as 27
// because the end of the bytes counts as the end of the wait.
TEST(KeyDecoder, OrdinaryKeys) {
  ExpectCases({
      {"letters", "aZ5", {CharKey('a'), CharKey('Z'), CharKey('5')}},
      {"Enter is CR", "\r", {CharKey(13)}},
      {"Backspace as DEL", "\x7F", {CharKey(8)}},
      {"Backspace as BS", "\x08", {CharKey(8)}},
      {"Tab", "\t", {CharKey(9)}},
      {"Ctrl-C stays a key", "\x03", {CharKey(3)}},
      {"Ctrl-Z asks to suspend", "\x1A", {DecodedKey{Kind::Suspend, 0}}},
      {"lone Esc", "\x1B", {CharKey(27)}},
      {"Esc Esc", "\x1B\x1B", {CharKey(27), CharKey(27)}},
      {"Ctrl-Space", std::string(1, '\0'), {ExtendedKey(0x03)}},
  });
}

// Function key codes run in sequence from F1: plain from 0x3B, Shift from 0x54, Ctrl from 0x5E and
// Alt from 0x68. The modifier number is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl. In "[21;5~",
// 21 is F10 and 5 is Ctrl, so the code is 0x5E + 9 = 0x67. The tilde numbers have gaps, with F5 at
// 15 and F6 at 17, so they can't be turned into codes by a plain subtraction.
TEST(KeyDecoder, FunctionKeysInEveryForm) {
  ExpectCases({
      {"F1 SS3", "\x1BOP", {ExtendedKey(0x3B)}},
      {"F4 SS3", "\x1BOS", {ExtendedKey(0x3E)}},
      {"F1 VT220", "\x1B[11~", {ExtendedKey(0x3B)}},
      {"F5", "\x1B[15~", {ExtendedKey(0x3F)}},
      {"F6", "\x1B[17~", {ExtendedKey(0x40)}},
      {"F10", "\x1B[21~", {ExtendedKey(0x44)}},
      {"F1 CSI", "\x1B[P", {ExtendedKey(0x3B)}},
      {"Shift-F1", "\x1B[1;2P", {ExtendedKey(0x54)}},
      {"Shift-F10", "\x1B[21;2~", {ExtendedKey(0x5D)}},
      {"Ctrl-F1", "\x1B[1;5P", {ExtendedKey(0x5E)}},
      {"Ctrl-F5", "\x1B[15;5~", {ExtendedKey(0x62)}},
      {"Ctrl-F10", "\x1B[21;5~", {ExtendedKey(0x67)}},
      {"Alt-F1", "\x1B[1;3P", {ExtendedKey(0x68)}},
      {"Alt-F10", "\x1B[21;3~", {ExtendedKey(0x71)}},
      {"Shift-F2 SS3 with modifier", "\x1BO2Q", {ExtendedKey(0x55)}},
      {"Linux F1", "\x1B[[A", {ExtendedKey(0x3B)}},
      {"Linux F5", "\x1B[[E", {ExtendedKey(0x3F)}},
      {"F11", "\x1B[23~", {ExtendedKey(0x85)}},
      {"F12", "\x1B[24~", {ExtendedKey(0x86)}},
      {"Shift-F3 Linux and rxvt", "\x1B[25~", {ExtendedKey(0x56)}},
      {"Shift-F5 Linux and rxvt", "\x1B[28~", {ExtendedKey(0x58)}},
      {"Shift-F6 Linux and rxvt", "\x1B[29~", {ExtendedKey(0x59)}},
      {"Shift-F7 Linux and rxvt", "\x1B[31~", {ExtendedKey(0x5A)}},
      {"Shift-F10 Linux and rxvt", "\x1B[34~", {ExtendedKey(0x5D)}},
      {"Ctrl-Shift-F3 rxvt is Ctrl-F3", "\x1B[25^", {ExtendedKey(0x60)}},
  });
}

// Home and End each have two tilde numbers, 1 and 7 for Home, 4 and 8 for End. Shift is dropped
// for Up, which has no code of its own with it. The keypad letters lie 0x40 above the character
// they stand for: q is 0x71 and gives 0x31, the digit 1, and M is 0x4D and gives 0x0D, Enter.
TEST(KeyDecoder, CursorAndEditingKeys) {
  ExpectCases({
      {"Up", "\x1B[A", {ExtendedKey(0x48)}},
      {"Down", "\x1B[B", {ExtendedKey(0x50)}},
      {"Right", "\x1B[C", {ExtendedKey(0x4D)}},
      {"Left", "\x1B[D", {ExtendedKey(0x4B)}},
      {"Up application mode", "\x1BOA", {ExtendedKey(0x48)}},
      {"Down application mode", "\x1BOB", {ExtendedKey(0x50)}},
      {"Home CSI", "\x1B[H", {ExtendedKey(0x47)}},
      {"Home VT220 (tmux)", "\x1B[1~", {ExtendedKey(0x47)}},
      {"Home SS3", "\x1BOH", {ExtendedKey(0x47)}},
      {"Home rxvt", "\x1B[7~", {ExtendedKey(0x47)}},
      {"End CSI", "\x1B[F", {ExtendedKey(0x4F)}},
      {"End VT220 (tmux)", "\x1B[4~", {ExtendedKey(0x4F)}},
      {"End SS3", "\x1BOF", {ExtendedKey(0x4F)}},
      {"End rxvt", "\x1B[8~", {ExtendedKey(0x4F)}},
      {"Ins", "\x1B[2~", {ExtendedKey(0x52)}},
      {"Del", "\x1B[3~", {ExtendedKey(0x53)}},
      {"PgUp", "\x1B[5~", {ExtendedKey(0x49)}},
      {"PgDn", "\x1B[6~", {ExtendedKey(0x51)}},
      {"Ctrl-PgUp", "\x1B[5;5~", {ExtendedKey(0x84)}},
      {"Ctrl-PgDn", "\x1B[6;5~", {ExtendedKey(0x76)}},
      {"Ctrl-PgUp rxvt", "\x1B[5^", {ExtendedKey(0x84)}},
      {"Ctrl-Home", "\x1B[1;5H", {ExtendedKey(0x77)}},
      {"Ctrl-Left", "\x1B[1;5D", {ExtendedKey(0x73)}},
      {"Shift-Up is Up", "\x1B[1;2A", {ExtendedKey(0x48)}},
      {"Shift-Tab", "\x1B[Z", {ExtendedKey(0x0F)}},
      {"keypad Enter", "\x1BOM", {CharKey(13)}},
      {"keypad digit", "\x1BOq", {CharKey('1')}},
  });
}

// Alt letter codes follow the keyboard rows, not the alphabet: Q to P are 0x10 to 0x19, A to L
// start at 0x1E, and Z to M at 0x2C. An Esc before a complete sequence means Alt, but before an
// ordinary Alt chord it is an Esc key of its own, so Esc Esc x gives Esc and Alt-X. Literals are
// split where the next character is a hex digit, which the \x1B escape would otherwise take in.
TEST(KeyDecoder, AltKeysByPcRowCodes) {
  ExpectCases({
      {"Alt-Q", "\x1Bq", {ExtendedKey(0x10)}},
      {"Alt-P", "\x1Bp", {ExtendedKey(0x19)}},
      {"Alt-A",
       "\x1B"
       "a",
       {ExtendedKey(0x1E)}},
      {"Alt-L", "\x1Bl", {ExtendedKey(0x26)}},
      {"Alt-Z", "\x1Bz", {ExtendedKey(0x2C)}},
      {"Alt-M", "\x1Bm", {ExtendedKey(0x32)}},
      {"Alt-F with Shift",
       "\x1B"
       "F",
       {ExtendedKey(0x21)}},
      {"Alt-1",
       "\x1B"
       "1",
       {ExtendedKey(0x78)}},
      {"Alt-9",
       "\x1B"
       "9",
       {ExtendedKey(0x80)}},
      {"Alt-0",
       "\x1B"
       "0",
       {ExtendedKey(0x81)}},
      {"Alt-]", "\x1B]", {ExtendedKey(0x1B)}},
      {"Alt-O alone", "\x1BO", {ExtendedKey(0x18)}},
      {"Alt-[ alone", "\x1B[", {ExtendedKey(0x1A)}},
      {"Esc then Alt-x", "\x1B\x1Bx", {CharKey(27), ExtendedKey(0x2D)}},
      // rxvt and others send Alt with a sequence as an Esc before it.
      {"Alt-F1 rxvt", "\x1B\x1B[11~", {ExtendedKey(0x68)}},
      {"Alt-F10 rxvt", "\x1B\x1B[21~", {ExtendedKey(0x71)}},
      {"Alt-F2 SS3 after Esc", "\x1B\x1BOQ", {ExtendedKey(0x69)}},
      {"Alt-Up after Esc", "\x1B\x1B[A", {ExtendedKey(0x98)}},
      {"Alt-F1 Linux form after Esc", "\x1B\x1B[[A", {ExtendedKey(0x68)}},
      {"Esc then Alt-[ alone", "\x1B\x1B[", {CharKey(27), ExtendedKey(0x1A)}},
      {"three Escs", "\x1B\x1B\x1B", {CharKey(27), CharKey(27), CharKey(27)}},
      {"Esc, then Esc and a letter",
       "\x1B\x1B\x1B"
       "d",
       {CharKey(27), CharKey(27), ExtendedKey(0x20)}},
  });
}

// A sequence has to end exactly at its final byte, or the keys after it are lost or damaged. A
// control byte inside a sequence drops the sequence but still acts itself, so the CR gives Enter.
// An Esc there begins a new sequence. The sequence of 40 digits is too long to use, yet it is read
// up to its tilde so that no digit is typed.
TEST(KeyDecoder, SequencesAndTextInOneBurst) {
  ExpectCases({
      {"keys after keys",
       "a\x1B[Ab\x1BOP\x1B[6~c",
       {CharKey('a'), ExtendedKey(0x48), CharKey('b'), ExtendedKey(0x3B), ExtendedKey(0x51),
        CharKey('c')}},
      {"unknown sequences give nothing",
       "\x1B[200~x\x1B[?1;2c\x1B[99~y",
       {CharKey('x'), CharKey('y')}},
      {"a control byte cuts a sequence short", "\x1B[1\r", {CharKey(13)}},
      {"an Esc inside a sequence starts afresh", "\x1B[1\x1B[B", {ExtendedKey(0x50)}},
      {"an overlong sequence is dropped", "\x1B[" + std::string(40, '1') + "~z", {CharKey('z')}},
      {"an unfinished sequence is dropped", "\x1B[15;", {}},
  });
}

// A character that is valid UTF-8 but has no place in code page 437, such as the euro sign, gives
// no key. Malformed input is dropped without taking the next ordinary character with it: after a
// lead byte C3, the letter a still arrives. The overlong form E0 81 81 and the surrogate ED A0 80
// have the right shape for three-byte characters, so the decoder must check the value as well.
TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  ExpectCases({
      {"e acute", "\xC3\xA9", {CharKey(0x82)}},
      {"pound sign", "\xC2\xA3", {CharKey(0x9C)}},
      {"full block", "\xE2\x96\x88", {CharKey(0xDB)}},
      {"not in the code page",
       "\xE2\x82\xAC"
       "a",
       {CharKey('a')}},
      {"broken character",
       "\xC3"
       "a",
       {CharKey('a')}},
      {"stray continuation byte",
       "\xA9"
       "b",
       {CharKey('b')}},
      {"overlong form",
       "\xE0\x81\x81"
       "c",
       {CharKey('c')}},
      {"surrogate half",
       "\xED\xA0\x80"
       "d",
       {CharKey('d')}},
  });
}

// Esc with a byte that begins no sequence is always an Alt chord, never the Esc key: the PC's
// code where it has one, otherwise a code that no key table binds.
TEST(KeyDecoder, EscWithAByteThatStartsNoSequenceIsAnAltChord) {
  const DecodedKey none = ExtendedKey(pk::kAltWithoutCode);
  // Alt with a multibyte letter has to use up the whole character, or its continuation bytes would
  // be handled separately. If the character is broken, as in C3 followed by x, the chord is still
  // reported and the x stays a key of its own. Ctrl-Z after an Esc must not be taken for a request
  // to suspend. The NUL row passes the length 2 because the literal would otherwise end after the
  // Esc.
  ExpectCases({
      {"Alt-Space is the Space character", "\x1B ", {CharKey(pk::kSpace)}},
      {"Esc Tab is Shift-Tab", "\x1B\t", {ExtendedKey(pk::kShiftTab)}},
      {"Alt-!", "\x1B!", {none}},
      {"Alt-quotation mark", "\x1B\"", {none}},
      {"Alt-tilde", "\x1B~", {none}},
      {"Alt-Ctrl-A", "\x1B\x01", {none}},
      {"Alt-Ctrl-Space", std::string("\x1B\0", 2), {none}},
      {"Alt-Ctrl-Z is no suspend", "\x1B\x1A", {none}},
      {"Alt-Backspace as DEL", "\x1B\x7F", {ExtendedKey(pk::kAltBackspace)}},
      {"Alt-Backspace as BS", "\x1B\x08", {ExtendedKey(pk::kAltBackspace)}},
      {"Alt-Enter", "\x1B\r", {ExtendedKey(pk::kAltEnter)}},
      {"Alt-minus", "\x1B-", {ExtendedKey(pk::kAltMinus)}},
      {"Alt-equals", "\x1B=", {ExtendedKey(pk::kAltEquals)}},
      {"Alt-slash", "\x1B/", {ExtendedKey(pk::kAltSlash)}},
      {"Alt with a UTF-8 letter is one chord", "\x1B\xC3\xA9x", {none, CharKey('x')}},
      {"Alt with a broken UTF-8 letter", "\x1B\xC3x", {none, CharKey('x')}},
      {"Alt with a byte that leads no UTF-8 character", "\x1B\xFFx", {none, CharKey('x')}},
      {"chords in a row",
       "\x1B!\x1B \x1B"
       "1",
       {none, CharKey(' '), ExtendedKey(pk::AltDigit(1))}},
  });
}

// Outside UTF-8, a byte with the top bit set is the character 0x80 below it with Alt held: B1
// minus 80 is 31, the digit 1, so it is Alt-1. E4 and C4 give d and D, which share one code. 9B
// would be Esc, which has no Alt code here.
TEST(KeyDecoder, EightBitMetaOutsideUtf8) {
  const DecodedKey none = ExtendedKey(pk::kAltWithoutCode);
  const struct {
    const char* name;
    std::string bytes;
    std::vector<DecodedKey> keys;
  } cases[] = {
      {"Alt-1", "\xB1", {ExtendedKey(pk::AltDigit(1))}},
      {"Alt-0", "\xB0", {ExtendedKey(pk::AltDigit(0))}},
      {"Alt-d", "\xE4", {ExtendedKey(pk::AltLetter('d'))}},
      {"Alt-D", "\xC4", {ExtendedKey(pk::AltLetter('d'))}},
      {"Alt-Space", "\xA0", {CharKey(' ')}},
      {"Alt-]", "\xDD", {ExtendedKey(pk::kAltRightBracket)}},
      {"Alt-!", "\xA1", {none}},
      {"Alt-Esc", "\x9B", {none}},
      {"between characters",
       "a\xB2"
       "b",
       {CharKey('a'), ExtendedKey(pk::AltDigit(2)), CharKey('b')}},
  };
  // The false turns UTF-8 decoding off. ExpectCases can't be used for these rows, since it leaves
  // the default on and a byte such as B2 would then be a stray continuation byte.
  for (const auto& c : cases) EXPECT_EQ(DecodeKeys(c.bytes, false), c.keys) << c.name;
}

// The keys that have a binding of their own in the reader, in every form terminals send them.
TEST(KeyDecoder, BoundKeysInTheFormsOfEachTerminal) {
  // Modifier 9 is 1 + 8, xterm's Meta, and counts as Alt. Modifier 7 is 1 + 2 + 4, Alt with Ctrl,
  // and Alt wins, so the arrow keeps its Alt code. Offsets such as kShiftF1 + 4 count from F1, so
  // 4 means F5.
  ExpectCases({
      {"Alt-Left xterm", "\x1B[1;3D", {ExtendedKey(pk::kAltLeft)}},
      {"Alt-Right xterm", "\x1B[1;3C", {ExtendedKey(pk::kAltRight)}},
      {"Alt-Left tmux and screen", "\x1B\x1BOD", {ExtendedKey(pk::kAltLeft)}},
      {"Alt-Right tmux and screen", "\x1B\x1BOC", {ExtendedKey(pk::kAltRight)}},
      {"Alt-Left rxvt", "\x1B\x1B[D", {ExtendedKey(pk::kAltLeft)}},
      {"Alt-Right rxvt", "\x1B\x1B[C", {ExtendedKey(pk::kAltRight)}},
      {"Meta-Left xterm", "\x1B[1;9D", {ExtendedKey(pk::kAltLeft)}},
      {"Ctrl-Alt-Left is Alt-Left", "\x1B[1;7D", {ExtendedKey(pk::kAltLeft)}},
      {"Ctrl-L", "\x0C", {CharKey(pk::kCtrlL)}},
      {"Shift-Tab Linux", "\x1B\t", {ExtendedKey(pk::kShiftTab)}},
      {"Shift-Tab xterm", "\x1B[Z", {ExtendedKey(pk::kShiftTab)}},
      {"Shift-F5 xterm", "\x1B[15;2~", {ExtendedKey(pk::kShiftF1 + 4)}},
      {"Shift-F7 xterm", "\x1B[18;2~", {ExtendedKey(pk::kShiftF1 + 6)}},
      {"Shift-F3 xterm", "\x1B[1;2R", {ExtendedKey(pk::kShiftF1 + 2)}},
      {"Alt-F8 xterm", "\x1B[19;3~", {ExtendedKey(pk::kAltF1 + 7)}},
      {"Ctrl-F10 rxvt", "\x1B[21^", {ExtendedKey(pk::kCtrlF1 + 9)}},
      {"Shift-F11 rxvt", "\x1B[23$", {ExtendedKey(pk::kShiftF11)}},
      {"Alt-D",
       "\x1B"
       "d",
       {ExtendedKey(pk::AltLetter('d'))}},
  });
}

// rxvt shows the modifier in the final byte: $ for Shift, ^ for Ctrl and @ for both. Lower case
// arrow letters mean Shift after "Esc [" and Ctrl after "Esc O". Editing keys lose Shift, and with
// Ctrl and Shift together the Ctrl code is used. An Esc in front makes it Alt, which again wins
// over Ctrl. The x after Shift-Del checks that $ ends the sequence and does not wait for another
// byte.
TEST(KeyDecoder, RxvtModifiedKeys) {
  ExpectCases({
      {"Shift-Del then x", "\x1B[3$x", {ExtendedKey(pk::kDel), CharKey('x')}},
      {"Shift-Ins", "\x1B[2$", {ExtendedKey(pk::kIns)}},
      {"Shift-Home", "\x1B[7$", {ExtendedKey(pk::kHome)}},
      {"Shift-End", "\x1B[8$", {ExtendedKey(pk::kEnd)}},
      {"Shift-PgUp", "\x1B[5$", {ExtendedKey(pk::kPgUp)}},
      {"Shift-PgDn", "\x1B[6$", {ExtendedKey(pk::kPgDn)}},
      {"Ctrl-Del", "\x1B[3^", {ExtendedKey(pk::kCtrlDel)}},
      {"Ctrl-Shift-End is Ctrl-End", "\x1B[8@", {ExtendedKey(pk::kCtrlEnd)}},
      {"Shift-Up", "\x1B[a", {ExtendedKey(pk::kUp)}},
      {"Shift-Down", "\x1B[b", {ExtendedKey(pk::kDown)}},
      {"Shift-Right", "\x1B[c", {ExtendedKey(pk::kRight)}},
      {"Shift-Left", "\x1B[d", {ExtendedKey(pk::kLeft)}},
      {"Ctrl-Up", "\x1BOa", {ExtendedKey(pk::kCtrlUp)}},
      {"Ctrl-Down", "\x1BOb", {ExtendedKey(pk::kCtrlDown)}},
      {"Ctrl-Right", "\x1BOc", {ExtendedKey(pk::kCtrlRight)}},
      {"Ctrl-Left", "\x1BOd", {ExtendedKey(pk::kCtrlLeft)}},
      {"Alt-Ctrl-Left", "\x1B\x1BOd", {ExtendedKey(pk::kAltLeft)}},
      {"Alt-Shift-Del", "\x1B\x1B[3$", {ExtendedKey(pk::kAltDel)}},
  });
}

// Whatever a terminal reports or a key sends that no table lists, all of it is consumed and
// the keys around it stay whole.
TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  // The x after a sequence shows where the decoder believes it ended. A $ after two numbers or a
  // private marker is an intermediate byte, so the letter after it belongs to the report; ending
  // at the $ as for an rxvt key would type a y or p. A third number or a sub-parameter also makes
  // a familiar arrow unknown, since guessing the key could move the page.
  ExpectCases({
      {"mode report with private marker and intermediate", "\x1B[?1036;1$yx", {CharKey('x')}},
      {"mode report without private marker", "\x1B[4;1$yx", {CharKey('x')}},
      {"dollar after a private marker is an intermediate", "\x1B[?5$px", {CharKey('x')}},
      {"a key in the Unicode form", "\x1B[97;5ux", {CharKey('x')}},
      {"sub-parameters", "\x1B[1:2Ax", {CharKey('x')}},
      {"intermediate before the final", "\x1B[1 Ax", {CharKey('x')}},
      {"three numbers", "\x1B[1;5;2Ax", {CharKey('x')}},
      {"private marker on an arrow", "\x1B[>1Ax", {CharKey('x')}},
      {"unknown tilde number", "\x1B[99~x", {CharKey('x')}},
      {"unknown SS3 final", "\x1BOzx", {CharKey('x')}},
      {"Linux form with an unknown letter", "\x1B[[Zx", {CharKey('x')}},
      {"a focus report", "\x1B[Ix\x1B[O", {CharKey('x')}},
      {"Alt before an unknown sequence", "\x1B\x1B[99~x", {CharKey('x')}},
  });
}

// Feeds bytes with their arrival times, expiring at the end as the platform's wait would.
std::vector<DecodedKey> Timed(const std::vector<std::pair<std::uint64_t, std::string>>& bursts,
                              std::uint64_t endMs) {
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  // Expire is not called between bursts, so a byte that arrives after the deadline has to make
  // Feed itself settle what was pending before it takes the new byte.
  for (const auto& [at, bytes] : bursts)
    for (unsigned char b : bytes) d.Feed(b, at, out);
  // Without this last call, an Esc still waiting for a following byte would never reach the
  // output.
  d.Expire(endMs, out);
  return out;
}

TEST(KeyDecoder, ALateByteAfterEscIsItsOwnKey) {
  // The same two bytes are two keys when 200 ms apart and Alt-F when 20 ms apart, so the Esc wait
  // has to lie between those times.
  EXPECT_EQ(Timed({{1000, "\x1B"}, {1200, "f"}}, 1300), (std::vector{CharKey(27), CharKey('f')}));
  EXPECT_EQ(Timed({{1000, "\x1B"}, {1020, "f"}}, 1300), (std::vector{ExtendedKey(0x21)}));
  // F1 split across two reads close together is still F1; its tail never becomes a P.
  EXPECT_EQ(Timed({{1000, "\x1BO"}, {1010, "P"}}, 1300), (std::vector{ExtendedKey(0x3B)}));
  EXPECT_EQ(Timed({{1000, "\x1B["}, {1010, "1;5"}, {1030, "P"}}, 1300),
            (std::vector{ExtendedKey(0x5E)}));
}

TEST(KeyDecoder, DeadlineAndExpiry) {
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  // With nothing pending there is no deadline, so the platform has no time at which it must wake.
  EXPECT_FALSE(d.Deadline().has_value());
  d.Feed(0x1B, 500, out);
  ASSERT_TRUE(d.Deadline().has_value());
  // The deadline is an absolute time on the same clock as the arrival times, not a remaining
  // duration.
  EXPECT_EQ(*d.Deadline(), 500 + kEscapeTimeoutMs);
  // One millisecond before the deadline nothing may come out; at the deadline itself the Esc is
  // due, so the limit is inclusive.
  d.Expire(500 + kEscapeTimeoutMs - 1, out);
  EXPECT_TRUE(out.empty());  // still waiting: it may be the start of a sequence
  d.Expire(500 + kEscapeTimeoutMs, out);
  EXPECT_EQ(out, (std::vector{CharKey(27)}));
  EXPECT_FALSE(d.Deadline().has_value());
}

// The keys the README lists, in the forms xterm, the Linux console, rxvt and the VT220 send.
const KeyCase kReadmeKeys[] = {
    {"Down", "\x1B[B", {ExtendedKey(pk::kDown)}},
    {"Down, application mode", "\x1BOB", {ExtendedKey(pk::kDown)}},
    {"Up", "\x1B[A", {ExtendedKey(pk::kUp)}},
    {"PgDn", "\x1B[6~", {ExtendedKey(pk::kPgDn)}},
    {"PgUp", "\x1B[5~", {ExtendedKey(pk::kPgUp)}},
    {"Home", "\x1B[H", {ExtendedKey(pk::kHome)}},
    {"Home, VT220", "\x1B[1~", {ExtendedKey(pk::kHome)}},
    {"End", "\x1B[F", {ExtendedKey(pk::kEnd)}},
    {"End, rxvt", "\x1B[8~", {ExtendedKey(pk::kEnd)}},
    {"Ctrl-PgUp", "\x1B[5;5~", {ExtendedKey(pk::kCtrlPgUp)}},
    {"Ctrl-PgDn", "\x1B[6;5~", {ExtendedKey(pk::kCtrlPgDn)}},
    {"Ctrl-F10", "\x1B[21;5~", {ExtendedKey(pk::kCtrlF1 + 9)}},
    {"Shift-F3", "\x1B[1;2R", {ExtendedKey(pk::kShiftF1 + 2)}},
    {"Shift-F3, rxvt", "\x1B[25~", {ExtendedKey(pk::kShiftF1 + 2)}},
    {"Alt-F8", "\x1B[19;3~", {ExtendedKey(pk::kAltF1 + 7)}},
    {"Alt-F9", "\x1B[20;3~", {ExtendedKey(pk::kAltF1 + 8)}},
    {"Alt-F1", "\x1B[1;3P", {ExtendedKey(pk::kAltF1)}},
    {"Alt-F10", "\x1B[21;3~", {ExtendedKey(pk::kAltF1 + 9)}},
    {"Alt-F2", "\x1B[1;3Q", {ExtendedKey(pk::kAltF1 + 1)}},
    {"Shift-F5", "\x1B[15;2~", {ExtendedKey(pk::kShiftF1 + 4)}},
    {"Shift-F6", "\x1B[17;2~", {ExtendedKey(pk::kShiftF1 + 5)}},
    {"Shift-F7", "\x1B[18;2~", {ExtendedKey(pk::kShiftF1 + 6)}},
    {"Alt-Left", "\x1B[1;3D", {ExtendedKey(pk::kAltLeft)}},
    {"Alt-Right", "\x1B[1;3C", {ExtendedKey(pk::kAltRight)}},
    {"Alt-Left, rxvt", "\x1B\x1B[D", {ExtendedKey(pk::kAltLeft)}},
    {"F1", "\x1BOP", {ExtendedKey(pk::kF1)}},
    {"F1, VT220", "\x1B[11~", {ExtendedKey(pk::kF1)}},
    {"F1, Linux console", "\x1B[[A", {ExtendedKey(pk::kF1)}},
    {"Ins", "\x1B[2~", {ExtendedKey(pk::kIns)}},
    {"Del", "\x1B[3~", {ExtendedKey(pk::kDel)}},
    {"Left", "\x1B[D", {ExtendedKey(pk::kLeft)}},
    {"Right", "\x1B[C", {ExtendedKey(pk::kRight)}},
    {"Enter, keypad", "\x1BOM", {CharKey('\r')}},
    {"Alt-D",
     "\x1B"
     "d",
     {ExtendedKey(0x20)}},
    {"Alt-1",
     "\x1B"
     "1",
     {ExtendedKey(pk::kAlt1)}},
    {"Alt-0",
     "\x1B"
     "0",
     {ExtendedKey(pk::kAlt0)}},
};

// A key whose bytes come in two pieces, the second gapMs after the first, with the platform's
// waits in between resolved as they fall due.
std::vector<DecodedKey> Split(const std::string& bytes, std::size_t at, std::uint64_t gapMs) {
  // The decoder is used directly because DecodeKeys takes its bytes as one burst and has no way to
  // place a gap between them.
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  const std::uint64_t start = 1000;
  for (std::size_t i = 0; i < at; ++i) d.Feed(static_cast<unsigned char>(bytes[i]), start, out);
  // If the deadline falls exactly on the second piece's arrival, it is settled first. The test
  // below relies on this when it skips gaps equal to the Esc wait.
  const std::uint64_t second = start + gapMs;
  // The platform wakes at the deadline, if that comes before the second piece.
  if (const auto deadline = d.Deadline(); deadline && *deadline <= second) d.Expire(*deadline, out);
  for (std::size_t i = at; i < bytes.size(); ++i)
    d.Feed(static_cast<unsigned char>(bytes[i]), second, out);
  // Ten sequence waits after the last byte is late enough to settle whatever is still pending, so
  // the result is final.
  d.Expire(second + 10 * kSequenceTimeoutMs, out);
  return out;
}

// A slow line may split a key anywhere once its sequence has begun (Esc and the byte after
// it); the key still arrives whole. A gap right after the Esc longer than the Esc wait makes
// the Esc a key of its own, which is how the Esc key is told apart.
TEST(KeyDecoder, EverySplitOfEveryReadmeKeyDecodesToTheKey) {
  for (const KeyCase& c : kReadmeKeys) {
    // The unsplit key has to decode first. Failures in the loop below then point to the timing and
    // not to a missing table entry.
    ASSERT_EQ(DecodeKeys(c.bytes), c.keys) << c.name;
    // The split runs from 1 to one less than the length, so neither piece is empty. For "Esc [ 6
    // ~" that gives splits after 1, 2 and 3 bytes.
    for (std::size_t at = 1; at < c.bytes.size(); ++at) {
      // After one byte the decoder has seen just an Esc. After two it is in the same position if
      // the second byte is an Esc too, as in rxvt's Alt-Left, where the sequence proper has not
      // yet begun.
      const bool afterLoneEsc = at == 1 || (at == 2 && c.bytes[1] == '\x1B');
      for (std::uint64_t gap : {10, 45, 100, 400}) {
        // Here the Esc rightly becomes a key of its own, so the whole key can't be expected. The
        // other splits are tested up to 400 ms, which means kSequenceTimeoutMs has to stay above
        // 400.
        if (afterLoneEsc && gap >= kEscapeTimeoutMs) continue;
        EXPECT_EQ(Split(c.bytes, at, gap), c.keys)
            << c.name << " split after " << at << " bytes, " << gap << " ms apart";
      }
    }
  }
}

// Tails that came late: none becomes a link digit, and no key is lost.
TEST(KeyDecoder, ASlowTailIsNeverTypedAsCharacters) {
  // The first piece holds everything but the closing tilde, so a decoder that gave up here would
  // lose Alt-F9 and treat the tilde as typed.
  EXPECT_EQ(Split("\x1B[20;3~", 6, 45), (std::vector{ExtendedKey(pk::kAltF1 + 8)}));
  // The late piece is "6~". If the sequence had been given up as Alt-[, the 6 would arrive as a
  // typed digit and could choose a link.
  EXPECT_EQ(Split("\x1B[6~", 2, 100), (std::vector{ExtendedKey(pk::kPgDn)}));
  EXPECT_EQ(Split("\x1B[6~", 3, 400), (std::vector{ExtendedKey(pk::kPgDn)}));
  EXPECT_EQ(Split("\x1BOP", 2, 400), (std::vector{ExtendedKey(pk::kF1)}));
}

// A sequence whose next byte does not come within the bound is dropped whole (with the Esc of
// an Alt before it); Esc [ and Esc O with nothing after them were Alt-[ and Alt-O.
TEST(KeyDecoder, ASequenceCutOffByTheBoundIsDroppedWhole) {
  auto cut = [](const std::string& bytes) {
    KeyDecoder d(true);
    std::vector<DecodedKey> out;
    for (unsigned char b : bytes) d.Feed(b, 1000, out);
    // Once a byte has followed the Esc, the longer sequence wait applies in place of the short Esc
    // wait.
    EXPECT_EQ(d.Deadline(), std::optional<std::uint64_t>(1000 + kSequenceTimeoutMs)) << bytes;
    // Just before the bound nothing may come out, neither a key nor the bytes as characters. This
    // matters for "Esc [" as well, which is reported as Alt-[ only when the wait is over.
    d.Expire(1000 + kSequenceTimeoutMs - 1, out);
    EXPECT_TRUE(out.empty()) << "given up too soon: " << bytes;
    d.Expire(1000 + kSequenceTimeoutMs, out);
    EXPECT_FALSE(d.Deadline().has_value());
    return out;
  };
  EXPECT_EQ(cut("\x1B[20;"), std::vector<DecodedKey>{});
  EXPECT_EQ(cut("\x1B[6"), std::vector<DecodedKey>{});
  EXPECT_EQ(cut("\x1BO1"), std::vector<DecodedKey>{});
  EXPECT_EQ(cut("\x1B\x1B[1;3"), std::vector<DecodedKey>{});
  // The second bracket begins the Linux console's function key form, so this is an unfinished
  // sequence and not Alt-[ followed by a typed bracket.
  EXPECT_EQ(cut("\x1B[["), std::vector<DecodedKey>{});
  EXPECT_EQ(cut("\x1B["), (std::vector{ExtendedKey(pk::kAltLeftBracket)}));
  EXPECT_EQ(cut("\x1BO"), (std::vector{ExtendedKey(pk::AltLetter('o'))}));
  // A lone Esc keeps its short wait.
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  d.Feed(0x1B, 1000, out);
  EXPECT_EQ(d.Deadline(), std::optional<std::uint64_t>(1000 + kEscapeTimeoutMs));
}

// A terminal's reports (OSC and DCS strings, such as a colour or a DECRQSS answer) are consumed
// whole up to BEL or ST, wherever they were split; Esc P and Esc ] with nothing after them at once
// are Alt-P and Alt-].
TEST(KeyDecoder, ReportsTheTerminalSendsAreConsumedWhole) {
  // The reports contain letters and digits that would act as keys if they leaked out. ST is an Esc
  // and a backslash, and both must be used up, or the pair would look like an Alt chord. An Esc
  // followed by something else ends the report and starts the next key, so "Esc [ A" still gives
  // Up.
  ExpectCases({
      {"OSC ended by BEL", "\x1B]11;rgb:0000/0000/aaaa\x07x", {CharKey('x')}},
      {"OSC ended by ST", "\x1B]11;rgb:0/0/a\x1B\\x", {CharKey('x')}},
      {"DECRQSS answer", "\x1BP1$r2 q\x1B\\x", {CharKey('x')}},
      {"an Esc that is no ST ends it", "\x1B]0;title\x1B[A", {ExtendedKey(pk::kUp)}},
      {"cancelled", "\x1B]0;ti\x18x", {CharKey('x')}},
      {"Alt-]", "\x1B]", {ExtendedKey(pk::kAltRightBracket)}},
      {"Alt-P", "\x1BP", {ExtendedKey(pk::AltLetter('p'))}},
  });
  // The first 7 bytes end with the blank, leaving q and ST for the second piece. A report given up
  // during the gap would turn that q into a key.
  EXPECT_EQ(Split("\x1BP1$r2 q\x1B\\", 7, 400), std::vector<DecodedKey>{});
  EXPECT_EQ(Split("\x1B]11;rgb:0/0/a\x07", 11, 45), std::vector<DecodedKey>{});
  // Alt-] then a key typed later: two keys.
  EXPECT_EQ(Split("\x1B]x", 2, 100),
            (std::vector{ExtendedKey(pk::kAltRightBracket), CharKey('x')}));
  // A report cut off by the bound is dropped whole.
  KeyDecoder d(true);
  std::vector<DecodedKey> out;
  for (unsigned char b : std::string("\x1B]11;rg")) d.Feed(b, 1000, out);
  // At the bound the unfinished report is discarded and the decoder returns to ordinary input. If
  // it were still inside the report, the x fed 5 ms later would be swallowed as part of it.
  d.Expire(1000 + kSequenceTimeoutMs, out);
  for (unsigned char b : std::string("x")) d.Feed(b, 1000 + kSequenceTimeoutMs + 5, out);
  d.Expire(1000 + 3 * kSequenceTimeoutMs, out);
  EXPECT_EQ(out, std::vector{CharKey('x')});
}

// The terminal's own key strings decode where the built-in tables have nothing; they never
// override what the tables know.
TEST(KeyDecoder, TheTerminalsOwnKeyStringsAddToTheTables) {
  // The names are terminfo capabilities: kich1 is Insert, kf5 is F5 and kcuu1 is cursor up. Five
  // pairs go in and three come out, because names without a key are filtered here and not in the
  // decoder.
  const std::vector<KeyString> own = KeyStringsOf({{"kich1", "\x1B[L"},
                                                   {"kf5", "\x1BOt"},
                                                   {"kcuu1", "\x1B[A"},
                                                   {"kf13", "\x1B[Y"},
                                                   {"kmous", "\x1B[M"}});
  ASSERT_EQ(own.size(), 3u) << "kf13 and kmous stand for no key docview reads";
  KeyDecoder d(true);
  d.AddKeyStrings(own);
  std::vector<DecodedKey> out;
  // "Esc [ L" is known only through the added strings and "Esc [ A" is in the tables too. "Esc [
  // Y" belonged to the filtered kf13, so it is consumed and gives nothing.
  for (unsigned char b : std::string("\x1B[Lx\x1B[A\x1B[Y")) d.Feed(b, 0, out);
  d.Expire(10 * kSequenceTimeoutMs, out);
  EXPECT_EQ(out, (std::vector{ExtendedKey(pk::kIns), CharKey('x'), ExtendedKey(pk::kUp)}));
  // Without the added strings the same bytes give no key, which shows that the Ins above came from
  // them and not from a built-in entry.
  EXPECT_EQ(DecodeKeys("\x1B[L"), std::vector<DecodedKey>{}) << "not a built-in key";
  EXPECT_EQ(KeyOfCapability("kf12"), ExtendedKey(pk::kF12));
  // A function key number without a PC key gives an empty optional, so a caller has to check the
  // result before using it.
  EXPECT_EQ(KeyOfCapability("kf0"), std::nullopt);
}

}  // namespace
}  // namespace dv
