// Back, Forward and Ctrl-L as terminals send them: the bytes go through the terminal key decoder
// and the decoded keys into the headless reader, as the terminal platform hands them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// The reader's key script of the keys the terminal platform hands on for a terminal's bytes.
std::string Decoded(const std::string& terminalBytes) {
  std::string keys;
  for (const DecodedKey& k : DecodeKeys(terminalBytes))
    if (const auto key = PcKeyOf(k)) keys += KeyScript(*key);
  return keys;
}

// 100 numbered lines; End shows the last page, whose top line is 78.
std::string NumberedDocument() { return Document().Lines(100).Text(); }

int TopLine(const HeadlessReader& r) { return r.View().state.bottomLine - 22; }

struct SequenceCase {
  const char* name;
  std::string bytes;
};

const std::vector<SequenceCase> kBackSequences = {
    {"Backspace as DEL", "\x7F"},
    {"Backspace as BS", "\x08"},
    {"xterm Alt-Left", "\x1B[1;3D"},
    {"xterm Meta-Left", "\x1B[1;9D"},
    {"tmux Alt-Left in cursor-key mode", "\x1B\x1BOD"},
    {"rxvt Alt-Left", "\x1B\x1B[D"},
};

const std::vector<SequenceCase> kForwardSequences = {
    {"xterm Alt-Right", "\x1B[1;3C"},
    {"xterm Meta-Right", "\x1B[1;9C"},
    {"tmux Alt-Right in cursor-key mode", "\x1B\x1BOC"},
    {"rxvt Alt-Right", "\x1B\x1B[C"},
};

// PgDn, then End, then the sequence: each Back form returns to the page End left.
TEST(HistoryKeysFromTerminals, EveryBackFormGoesBack) {
  for (const SequenceCase& c : kBackSequences) {
    SCOPED_TRACE(c.name);
    HeadlessReader r(NumberedDocument());
    r.Keys(kPgDn + kEnd);
    ASSERT_EQ(TopLine(r), 78);
    r.Keys(Decoded(c.bytes));
    EXPECT_EQ(TopLine(r), 23);
    EXPECT_EQ(r.RowTrimmed(2), "line 23");
  }
}

TEST(HistoryKeysFromTerminals, EveryForwardFormGoesForward) {
  for (const SequenceCase& c : kForwardSequences) {
    SCOPED_TRACE(c.name);
    HeadlessReader r(NumberedDocument());
    r.Keys(kPgDn + kEnd + Decoded("\x7F"));
    ASSERT_EQ(TopLine(r), 23);
    r.Keys(Decoded(c.bytes));
    EXPECT_EQ(TopLine(r), 78);
    EXPECT_EQ(r.RowTrimmed(2), "line 78");
  }
}

TEST(HistoryKeysFromTerminals, CtrlLAsTheTerminalSendsItAsksForAFullRepaint) {
  HeadlessReader r(NumberedDocument());
  r.Keys(Decoded("\x0C"));
  EXPECT_EQ(r.Platform().FullRepaintRequests(), 1);
  EXPECT_EQ(TopLine(r), 1);
}

}  // namespace
}  // namespace dv::test
