// Alt chords from the terminal as the reader receives them: Esc followed by any ASCII byte is never
// the Esc key, and a chord the PC has no code for does nothing in the key loop or in a field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/pc_keys.h"
#include "platform/terminal/key_decoder.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// The key script of the keys the terminal platform hands on for decoded keys.
std::string AsKeyBytes(const std::vector<DecodedKey>& keys) {
  std::string bytes;
  for (const DecodedKey& k : keys)
    if (const auto key = PcKeyOf(k)) bytes += KeyScript(*key);
  return bytes;
}

std::string Screen(const HeadlessReader& r) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += r.RowText(row) + "\n";
  return text;
}

TEST(AltChords, EscWithAnyAsciiByteThatStartsNoSequenceIsOneKeyAndNeverEsc) {
  for (int b = 0; b < 0x80; ++b) {
    if (b == '[' || b == 'O' || b == pc_key::kEsc) continue;  // these begin sequences
    const std::vector<DecodedKey> keys = DecodeKeys(std::string{'\x1B', static_cast<char>(b)});
    ASSERT_EQ(keys.size(), 1u) << "Esc and byte " << b;
    EXPECT_NE(keys[0], (DecodedKey{DecodedKey::Kind::Char, pc_key::kEsc})) << "Esc and byte " << b;
  }
}

TEST(AltChords, AChordWithoutACodeLeavesThePageAsItWasAndTheReaderRunning) {
  HeadlessReader r(Document().Lines(40).Text());
  r.Keys("0");  // a key that does nothing: the loop has shown the position indicator
  const std::string before = Screen(r);
  r.Keys(AsKeyBytes(DecodeKeys("\x1B!\x1B\"\x1B~\x1B\x01")));
  EXPECT_FALSE(r.Ended());
  EXPECT_EQ(Screen(r), before);
  r.Keys(AsKeyBytes(DecodeKeys("\x1B ")));  // Alt-Space is Space: one line down
  EXPECT_EQ(r.RowTrimmed(24), "line 24");
}

TEST(AltChords, AChordWithoutACodeNeitherTypesNorEndsTheFindField) {
  HeadlessReader r(Document().Lines(40).Text());
  r.Keys("f" + AsKeyBytes(DecodeKeys("ab\x1B!c")) + kEnter);
  EXPECT_EQ(r.View().globals.searchText, "abc");
}

}  // namespace
}  // namespace dv::test
