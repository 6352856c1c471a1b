// The key loop: the six movements of the page with their guards, the key aliases that reach
// them, the keys that do nothing, and the page left past the end of the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

const std::string kMarker = "\x0F";  // a link marker; the target's digits follow it

std::string LineText(int n) { return "line " + std::to_string(n); }

// A mark on the page that only a redraw of that row removes.
void Mark(HeadlessReader& r) {
  r.Con().screen.At(40, 13) = ScreenCell{'#', 0x4F};
  r.Con().screen.At(80, 2) = ScreenCell{'#', 0x4F};
}

bool SameScreen(HeadlessReader& r, const ScreenBuffer& s) {
  return r.Con().screen.cells == s.cells;
}

struct MoveCase {
  const char* name;
  std::string keys;
  int top;     // line on row 2
  int bottom;  // line on row 24, and bottomLine
};

// 50 lines: the first page is 1 .. 23, the last page 28 .. 50.
const std::vector<MoveCase> kMoves = {
    {"start", "", 1, 23},
    {"down", kDown, 2, 24},
    {"down down up", kDown + kDown + kUp, 2, 24},
    {"page down keeps the old bottom line on top", kPgDn, 23, 45},
    {"page down runs into the last page, not past it", kPgDn + kPgDn, 28, 50},
    {"page down from bottom line 27", Times(4, kDown) + kPgDn, 27, 49},
    {"page down from bottom line 29 shows the last page", Times(6, kDown) + kPgDn, 28, 50},
    {"end", kEnd, 28, 50},
    {"page up keeps the old top line at the bottom", kEnd + kPgUp, 6, 28},
    {"page up from bottom line 45 is the first page", kPgDn + kPgUp, 1, 23},
    {"page up from bottom line 46", kPgDn + kDown + kPgUp, 2, 24},
    {"home", kEnd + kHome, 1, 23},
    {"up from the last page", kEnd + kUp, 27, 49},
    {"down to the end by lines", Times(27, kDown), 28, 50},
    {"down past the end stops", Times(30, kDown), 28, 50},
};

TEST(KeyLoop, MovementsShowTheExpectedPage) {
  const std::string doc = Document().Lines(50).Text();
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    HeadlessReader r(doc);
    r.Keys(c.keys);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(r.RowTrimmed(row), LineText(c.top + row - 2));
    EXPECT_EQ(r.View().state.bottomLine, c.bottom);
    EXPECT_EQ(r.RowText(25, 1, 7), c.bottom < 50 ? " More.." : " End   ");
    EXPECT_EQ(r.RowText(25, 76, 80),
              std::string(c.bottom < 100 ? "  " : " ") + std::to_string(c.bottom) + " ");
    EXPECT_FALSE(r.Ended());
  }
}

struct GuardCase {
  const char* name;
  int lines;
  std::string setup;
  std::string key;
  bool redraws;  // false: the key does nothing at all
};

const std::vector<GuardCase> kGuards = {
    {"up on the first page", 50, "", kUp, false},
    {"page up on the first page", 50, "", kPgUp, true},
    {"home on the first page", 50, "", kHome, true},
    {"down at the end", 50, kEnd, kDown, false},
    {"space at the end", 50, kEnd, " ", false},
    {"page down at the end", 50, kEnd, kPgDn, false},
    {"end at the end", 50, kEnd, kEnd, true},
    {"end at the end reached by lines", 50, Times(27, kDown), kEnd, true},
    {"10 lines: end", 10, "", kEnd, false},
    {"10 lines: down", 10, "", kDown, false},
    {"10 lines: page down", 10, "", kPgDn, false},
    {"10 lines: up", 10, "", kUp, false},
    {"10 lines: home", 10, "", kHome, true},
    {"10 lines: page up", 10, "", kPgUp, true},
    {"23 lines: end", 23, "", kEnd, false},
    {"23 lines: down", 23, "", kDown, false},
    {"23 lines: page down", 23, "", kPgDn, false},
    {"23 lines: home", 23, "", kHome, true},
};

// A key that does nothing leaves the marked screen as it was; one that redraws the same page
// gives back the screen from before the marks.
TEST(KeyLoop, GuardedMovementsDoNothingAndSomeKeysRedrawTheSamePage) {
  for (const GuardCase& c : kGuards) {
    SCOPED_TRACE(c.name);
    HeadlessReader r(Document().Lines(c.lines).Text());
    r.Keys(c.setup);
    const ScreenBuffer clean = r.Con().screen;
    const std::uint16_t bottom = r.View().state.bottomLine;
    Mark(r);
    const ScreenBuffer marked = r.Con().screen;
    r.Keys(c.key);
    EXPECT_TRUE(SameScreen(r, c.redraws ? clean : marked));
    EXPECT_EQ(r.View().state.bottomLine, bottom);
    EXPECT_EQ(r.Platform().Bells(), 0);
  }
}

struct AliasCase {
  const char* name;
  std::string alias;
  std::string key;
};

// Each alias must leave the same screen and state as the key it stands for, and that key must
// change the screen from the starting page (a move, a menu jump, a prompt).
const std::vector<AliasCase> kAliases = {
    {"Shift-F5 is Alt-1", Ext(0x58), Ext(0x78)},
    {"Shift-F6 is Alt-2", Ext(0x59), Ext(0x79)},
    {"Shift-F7 is Alt-3", Ext(0x5A), Ext(0x7A)},
    {"Shift-F3 is End", Ext(0x56), kEnd},
    {"Alt-F8 is End", Ext(0x6F), kEnd},
    {"Ctrl-PgDn is End", Ext(0x76), kEnd},
    {"Alt-F1 is Up", Ext(0x68), kUp},
    {"Alt-F2 is PgUp", Ext(0x69), kPgUp},
    {"Alt-F9 is Down", Ext(0x70), kDown},
    {"Alt-F10 is PgDn", Ext(0x71), kPgDn},
    {"Ctrl-F10 is Home", Ext(0x67), kHome},
    {"Ctrl-PgUp is Home", Ext(0x84), kHome},
    {"Alt-D is Down", Ext(0x20), kDown},
    {"Space is Down", " ", kDown},
    {"f is F", "f", "F"},
    {"r is R", "r", "R"},
    {"p is P", "p", "P"},
};

TEST(KeyLoop, AliasesActLikeTheKeysTheyStandFor) {
  // Three menu links to far lines, an earlier search for Repeat, and a page in the middle so
  // that every movement shows.
  const std::string doc = Document()
                              .Header('f', "Aliases")
                              .Line("1" + kMarker + "90 ninety")
                              .Line("2" + kMarker + "95 ninety-five")
                              .Line("3" + kMarker + "99 ninety-nine")
                              .Lines(97)
                              .Text();
  const std::string setup = "Fline 5" + kEnter + kPgDn;
  HeadlessReader start(doc);
  start.Keys(setup);
  for (const AliasCase& c : kAliases) {
    SCOPED_TRACE(c.name);
    HeadlessReader viaAlias(doc);
    viaAlias.Keys(setup + c.alias);
    HeadlessReader viaKey(doc);
    viaKey.Keys(setup + c.key);
    EXPECT_TRUE(SameScreen(viaAlias, viaKey.Con().screen));
    EXPECT_EQ(viaAlias.View().state.bottomLine, viaKey.View().state.bottomLine);
    EXPECT_EQ(viaAlias.Platform().Waits(), viaKey.Platform().Waits());
    EXPECT_FALSE(SameScreen(viaKey, start.Con().screen));
  }
}

// Codes that no table lists, among them characters whose codes equal listed scan codes
// (H is 48h, Up's scan code) and scan codes whose values are listed characters.
TEST(KeyLoop, UnlistedKeysDoNothingAndTheReaderGoesOn) {
  const std::vector<std::pair<const char*, std::string>> keys = {
      {"Alt-]", Ext(0x1B)},
      {"0", "0"},
      {"A", "A"},
      {"z", "z"},
      {"H", "H"},
      {"h", "h"},
      {"Q is 51h", "Q"},
      {"I", "I"},
      {"G", "G"},
      {"O", "O"},
      {"V", "V"},
      {";", ";"},
      {"X", "X"},
      {"Enter", kEnter},
      {"Tab", "\t"},
      {"Backspace", "\b"},
      {"F2", Ext(0x3C)},
      {"Alt-F3", Ext(0x6A)},
      {"Ins", kIns},
      {"Del", kDel},
      {"Left", kLeft},
      {"Right", kRight},
      {"Alt-A", Ext(0x1E)},
      {"scan 46h", Ext(0x46)},
      {"scan 31h", Ext(0x31)},
      {"P is 50h", "P"},
      {"Alt-Esc", Ext(0x01)},
  };
  HeadlessReader r(Document().Lines(80).Text());
  r.Keys(kPgDn);
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    Mark(r);
    const ScreenBuffer marked = r.Con().screen;
    r.Keys(key);
    EXPECT_TRUE(SameScreen(r, marked));
    EXPECT_EQ(r.View().state.bottomLine, 45);
    EXPECT_FALSE(r.Ended());
  }
  r.Keys(kDown);
  EXPECT_EQ(r.View().state.bottomLine, 46);
  EXPECT_EQ(r.RowTrimmed(24), "line 46");
  EXPECT_EQ(r.Platform().Bells(), 0);
  r.Keys(kEsc);
  EXPECT_TRUE(r.Ended());
  EXPECT_EQ(r.ExitCode(), 0);
}

// Without a header flag that allows printing, P is an unlisted key: nothing is drawn, not even
// the status bar.
TEST(KeyLoop, PrintKeyWithoutPermissionDoesNothing) {
  for (const char* header : {"", "#"}) {
    SCOPED_TRACE(std::string("header '") + header + "'");
    Document d;
    d.Lines(40);
    if (*header != '\0') d.Header(*header, "No printing");
    HeadlessReader r(d.Text());
    r.Keys("");
    Mark(r);
    r.Con().screen.At(20, 25) = ScreenCell{'#', 0x4F};
    const ScreenBuffer marked = r.Con().screen;
    r.Keys("P");
    r.Keys("p");
    EXPECT_TRUE(SameScreen(r, marked));
  }
}

// A link (or a search) can leave the bottom row past the end of the document: the link on
// line 1 puts line 20 of 30 on the top row.
TEST(KeyLoop, PagePastTheEndScrollsUpButNotDown) {
  HeadlessReader r(Document().Line("1" + kMarker + "20 jump").Lines(29).Text());
  ViewerState& s = r.View().state;
  r.Keys("1");
  EXPECT_EQ(r.RowTrimmed(2), "line 20");
  EXPECT_EQ(r.RowTrimmed(12), "line 30");
  EXPECT_EQ(r.RowTrimmed(13), "");
  EXPECT_EQ(s.bottomLine, 42);
  EXPECT_EQ(r.RowText(25, 1, 7), " End   ");
  EXPECT_EQ(r.RowText(25, 76, 80), "  42 ");

  const ScreenBuffer clean = r.Con().screen;
  for (const std::string& key : {kDown, kPgDn, std::string(" ")}) {
    Mark(r);
    const ScreenBuffer marked = r.Con().screen;
    r.Keys(key);
    EXPECT_TRUE(SameScreen(r, marked));
    EXPECT_EQ(s.bottomLine, 42);
  }
  r.Con().screen = clean;

  r.Keys(kUp);
  EXPECT_EQ(r.RowTrimmed(2), "line 19");
  EXPECT_EQ(r.RowTrimmed(3), "line 20");
  EXPECT_EQ(r.RowTrimmed(13), "line 30");
  EXPECT_EQ(r.RowTrimmed(14), "");
  EXPECT_EQ(r.RowText(24), std::string(80, ' '));
  EXPECT_EQ(s.bottomLine, 41);
  EXPECT_EQ(r.RowText(25, 1, 7), " End   ");

  // Line by line back to the first page, every new top row a real line.
  r.Keys(Times(18, kUp));
  EXPECT_EQ(s.bottomLine, 23);
  EXPECT_EQ(r.RowTrimmed(2), "1 jump");
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(r.RowTrimmed(row), LineText(row - 1));
  EXPECT_EQ(r.RowText(25, 1, 7), " More..");
}

}  // namespace
}  // namespace dv::test
