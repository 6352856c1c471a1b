// Back and Forward over the page's jumps (links, menu jumps, Find and Repeat, Home and End),
// mixed with line and page moves; the 64-entry limit; and Ctrl-L's repaint request.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

const std::string kMarker = "\x0F";
const std::string kBack = "\b";
const std::string kAltLeft = Ext(0x9B);
const std::string kAltRight = Ext(0x9D);
const std::string kCtrlL = "\x0C";
const std::string kAlt0 = Ext(0x81);
std::string Alt(int n) { return Ext(static_cast<std::uint8_t>(0x77 + n)); }  // Alt-1 .. Alt-9

std::string Times(int n, const std::string& key) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

std::string LineText(int n) { return "line " + std::to_string(n); }

// 200 lines. Line 1 holds two links that are also the menu (1 -> 120, 2 -> 150); line 120 links
// on to line 40 with label 3; "needle" stands on lines 90 and 170, the text 150 on lines 60 and
// 150. The last page starts at 178.
std::string HistoryDocument() {
  Document d;
  for (int n = 1; n <= 200; ++n) {
    if (n == 1) {
      d.Line("see 1" + kMarker + "120 and 2" + kMarker + "150");
    } else if (n == 120) {
      d.Line("on to 3" + kMarker + "40");
    } else if (n == 60) {
      d.Line("page 150 is ahead");
    } else if (n == 90 || n == 170) {
      d.Line("a needle " + std::to_string(n));
    } else {
      d.Line(LineText(n));
    }
  }
  return d.Text();
}

int TopLine(const HeadlessReader& r) { return r.View().state.bottomLine - 22; }

// A mark that only a redraw of rows 2 and 13 removes.
void Mark(HeadlessReader& r) {
  r.Con().screen.At(40, 13) = ScreenCell{'#', 0x4F};
  r.Con().screen.At(80, 2) = ScreenCell{'#', 0x4F};
}

struct Step {
  std::string keys;
  int top;  // the line on row 2 afterwards
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

const std::vector<Scenario> kScenarios = {
    {"a link, back and forward again",
     {{"1", 120}, {kBack, 1}, {kAltRight, 120}, {kAltLeft, 1}}},
    {"a chain of a menu jump and a link, walked both ways",
     {{kPgDn, 23},
      {Alt(1), 120},
      {"3", 40},
      {kBack, 120},
      {kAltLeft, 23},
      {kBack, 23},
      {kAltRight, 120},
      {kAltRight, 40},
      {kAltRight, 40}}},
    {"menu jumps and the menu itself",
     {{Alt(2), 150}, {kAlt0, 1}, {kBack, 150}, {kBack, 1}, {kAltRight, 150}}},
    {"Find and Repeat that moved the page",
     {{"Fneedle" + kEnter, 80}, {"R", 160}, {kBack, 80}, {kBack, 1}, {kAltRight, 80}}},
    {"a Find that found nothing is no jump",
     {{"Fneedle" + kEnter, 80}, {"Fnowhere" + kEnter, 80}, {kBack, 1}, {kBack, 1}}},
    {"Home and End",
     {{kEnd, 178}, {kHome, 1}, {kBack, 178}, {kBack, 1}, {kAltRight, 178}, {kAltRight, 1}}},
    {"Home on the first page and End on the last are no jumps",
     {{kHome, 1}, {kEnd, 178}, {kEnd, 178}, {kBack, 1}, {kBack, 1}}},
    {"line and page moves are no jumps, Back keeps the page it left",
     {{Alt(1), 120},
      {kDown + kDown, 122},
      {kPgDn, 144},
      {kBack, 1},
      {kAltRight, 144},
      {kUp, 143},
      {kAltLeft, 1}}},
    {"a jump after going back drops the forward entries",
     {{Alt(1), 120},
      {Alt(2), 150},
      {kBack, 120},
      {kEnd, 178},
      {kAltRight, 178},
      {kBack, 120},
      {kBack, 1},
      {kBack, 1}}},
    {"going back from a page reached by lines",
     {{Alt(2), 150}, {Times(10, kUp), 140}, {kBack, 1}, {kAltRight, 140}}},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class BackAndForward : public ::testing::TestWithParam<Scenario> {};

TEST_P(BackAndForward, ShowTheRecordedTopLines) {
  HeadlessReader r(HistoryDocument());
  ASSERT_EQ(TopLine(r), 1);
  int step = 0;
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(++step));
    r.Keys(s.keys);
    EXPECT_EQ(TopLine(r), s.top);
    if (s.top != 1 && s.top != 60 && s.top != 90 && s.top != 120 && s.top != 170) {
      EXPECT_EQ(r.RowTrimmed(2), LineText(s.top));
    }
  }
  EXPECT_FALSE(r.Ended());
  EXPECT_EQ(r.Platform().Bells(), 0);
}

std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name;
  bool upper = true;
  for (const char c : std::string(info.param.name)) {
    if (c == ' ' || c == ',') {
      upper = true;
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Jumps, BackAndForward, ::testing::ValuesIn(kScenarios), ScenarioName);

// The page Back shows is the page any other way to its top line shows: the same rows, the same
// status bar and position, the Find highlight gone with the redraw.
TEST(History, BackDrawsThePageAsAJumpToItsTopLineDoes) {
  const std::string doc = HistoryDocument();
  HeadlessReader r(doc);
  r.Keys("Fneedle" + kEnter + Alt(2));
  ASSERT_EQ(TopLine(r), 150);
  Mark(r);
  r.Keys(kBack);
  HeadlessReader byLines(doc);
  byLines.Keys(Times(79, kDown));
  ASSERT_EQ(TopLine(byLines), 80);
  EXPECT_EQ(r.Con().screen.cells, byLines.Con().screen.cells);
  EXPECT_EQ(r.Platform().NewestFrame().screen.cells, byLines.Platform().NewestFrame().screen.cells);
}

// Back and Forward move the page only: Find's text, the last match and the digits the link
// left in the Find text stay as they were, so Repeat goes on from the last match.
TEST(History, BackAndForwardLeaveFindAndTheLinkDigitsAlone) {
  HeadlessReader r(HistoryDocument());
  r.Keys("Fneedle" + kEnter + Alt(2));
  const Viewer& v = r.View();
  ASSERT_EQ(v.globals.searchText, "150");
  const ViewerState before = v.state;
  const std::uint16_t inputResult = v.globals.inputResult;
  for (const std::string& key : {kBack, kAltRight, kAltLeft}) {
    r.Keys(key);
    EXPECT_EQ(v.globals.searchText, "150");
    EXPECT_EQ(v.globals.inputResult, inputResult);
    EXPECT_EQ(v.state.lastMatchPos, before.lastMatchPos);
    EXPECT_EQ(v.state.matchStart, before.matchStart);
    EXPECT_EQ(v.state.foundLine, before.foundLine);
  }
  EXPECT_EQ(TopLine(r), 80);
  // Repeat searches for the link's digits after the match on line 90: line 150, not line 60.
  r.Keys("R");
  EXPECT_EQ(TopLine(r), 140);
}

struct IdleCase {
  const char* name;
  std::string setup;
  std::string key;
};

const std::vector<IdleCase> kIdle = {
    {"Backspace at start", "", kBack},
    {"Alt-Left at start", "", kAltLeft},
    {"Alt-Right at start", "", kAltRight},
    {"Backspace after line and page moves", kPgDn + kDown + kPgUp, kBack},
    {"Alt-Right after line and page moves", kPgDn + kDown + kPgUp, kAltRight},
    {"Backspace back at the oldest entry", kEnd + kBack, kBack},
    {"Alt-Left back at the oldest entry", kEnd + kBack, kAltLeft},
    {"Alt-Right forward at the newest entry", kEnd + kBack + kAltRight, kAltRight},
    {"Alt-Right after a jump", kEnd + kHome, kAltRight},
};

// With nothing to go back or forward to, the keys leave even a spoiled screen untouched.
TEST(History, WithNothingToGoToTheKeysDoNothing) {
  for (const IdleCase& c : kIdle) {
    SCOPED_TRACE(c.name);
    HeadlessReader r(HistoryDocument());
    r.Keys(c.setup);
    const int top = TopLine(r);
    Mark(r);
    const ScreenBuffer marked = r.Con().screen;
    r.Keys(c.key);
    EXPECT_EQ(r.Con().screen.cells, marked.cells);
    EXPECT_EQ(TopLine(r), top);
    EXPECT_EQ(r.Platform().Bells(), 0);
    EXPECT_FALSE(r.Ended());
  }
}

// Seventy jumps, each from its own top line: Back returns over the newest 64 of them and then
// stops; Forward retraces all 64 steps to where the jumps ended.
TEST(History, KeepsTheNewestSixtyFourPositions) {
  HeadlessReader r(HistoryDocument());
  // Jump i leaves top line i + 1 for the first page.
  for (int i = 1; i <= 70; ++i) r.Keys(Times(i, kDown) + kHome);
  ASSERT_EQ(TopLine(r), 1);
  for (int expected = 71; expected >= 8; --expected) {
    r.Keys(kBack);
    ASSERT_EQ(TopLine(r), expected);
  }
  r.Keys(kBack);
  EXPECT_EQ(TopLine(r), 8);
  for (int expected = 9; expected <= 71; ++expected) {
    r.Keys(kAltRight);
    ASSERT_EQ(TopLine(r), expected);
  }
  r.Keys(kAltRight);
  EXPECT_EQ(TopLine(r), 1);
  r.Keys(kAltRight);
  EXPECT_EQ(TopLine(r), 1);
  EXPECT_EQ(r.View().state.history.BackCount(), 64u);
}

// Ctrl-L asks the platform for a full repaint and leaves the screen model and the page alone;
// it is no jump.
TEST(History, CtrlLRequestsAFullRepaintAndChangesNothingElse) {
  HeadlessReader r(HistoryDocument());
  r.Keys(kPgDn);
  Mark(r);
  const ScreenBuffer marked = r.Con().screen;
  ASSERT_EQ(r.Platform().FullRepaintRequests(), 0);
  r.Keys(kCtrlL);
  EXPECT_EQ(r.Platform().FullRepaintRequests(), 1);
  EXPECT_EQ(r.Con().screen.cells, marked.cells);
  EXPECT_EQ(TopLine(r), 23);
  r.Keys(kCtrlL + kCtrlL);
  EXPECT_EQ(r.Platform().FullRepaintRequests(), 3);
  r.Keys(kBack);
  EXPECT_EQ(TopLine(r), 23);
  EXPECT_EQ(r.View().state.history.BackCount(), 0u);
}

}  // namespace
}  // namespace dv::test
