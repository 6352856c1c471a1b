// Links and menu jumps: which label a digit key follows, the target line on top, invalid
// targets, Alt-0's placement of the menu, Alt-1 .. Alt-9, and the digits left for Find.
#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// Parts a link's label and style codes from the digits of its target line. On the screen the
// marker and those digits take no column, which is why the tests compare rows without them.
constexpr char kMarker = '\x0f';
const std::string kAlt0 = Ext(pc_key::kAlt0);
// Adds n - 1 to the code of Alt-1, so n must be 1 to 9 and the nine key codes must be consecutive.
// The sum is an int, hence the cast.
std::string Alt(int n) { return Ext(static_cast<std::uint8_t>(pc_key::kAlt1 + n - 1)); }  // Alt-1 .. Alt-9

// A link: label, style codes, marker, target line.
std::string Link(char label, int target, std::string_view styles = "") {
  // Link('1', 120, "\x10") gives "1\x10\x0f" followed by "120". Text put after a link must not
  // start with a digit, or it would be read as part of the target.
  return std::string(1, label) + std::string(styles) + kMarker + std::to_string(target);
}

// Lines "n<number>" up to the given line count.
Document& NumberedTo(Document& d, int lastLine, int& lines) {
  while (lines < lastLine) d.Line("n" + std::to_string(++lines));
  return d;
}

// A document of `count` numbered lines, with the given lines replaced.
std::string DocWith(int count, std::vector<std::pair<int, std::string>> special) {
  Document d;
  // Counts the lines written so far, numbered and replaced alike. NumberedTo advances it by
  // reference, so the numbering goes on correctly after each replaced line.
  int lines = 0;
  // The replaced lines must come in ascending order. An entry at or before the current line gets
  // no filler and simply lands on the next line.
  for (const auto& [line, text] : special) {
    NumberedTo(d, line - 1, lines);
    d.Line(text);
    ++lines;
  }
  NumberedTo(d, count, lines);
  return d.Text();
}

struct LinkCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;  // in a document of 150 numbered lines
  std::string keys;
  // Must be a line the case does not replace, because the test looks for "n<topLine>" there.
  int topLine;  // the line shown on row 2 afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class FollowLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FollowLinks, ShowsTheTargetOnTop) {
  const LinkCase& c = GetParam();
  HeadlessReader r(DocWith(150, c.lines));
  r.Keys(c.keys);
  EXPECT_EQ(r.RowTrimmed(2), "n" + std::to_string(c.topLine));
  // Rows 2 to 24 hold 23 body lines, so the bottom line is the top one plus 22: target 120 gives
  // 142.
  EXPECT_EQ(r.View().state.bottomLine, c.topLine + 22);
  EXPECT_EQ(r.Platform().Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FollowLinks,
    ::testing::Values(
        LinkCase{"StyleCodesBeforeTheMarker", {{3, "see " + Link('1', 120, "\x10")}}, "1", 120},
        LinkCase{"SeveralStyleCodes", {{3, "see " + Link('4', 60, "\x03\x06")}}, "4", 60},
        LinkCase{"PlainDigitPassedOver",
                 {{2, "1 plain 1\x06 styled"}, {5, "go " + Link('1', 50)}},
                 "1",
                 50},
        LinkCase{"LabelRightAfterTheSameDigit", {{4, "x 1" + Link('1', 50)}}, "1", 50},
        LinkCase{"LinkOnTheLineBelowTheScreen", {{24, Link('7', 90)}}, "7", 90},
        LinkCase{"FirstLinkOnTheScreenWins", {{3, Link('2', 40)}, {9, Link('2', 80)}}, "2", 40},
        LinkCase{"LinkAboveTheScreenIgnored",
                 {{3, Link('2', 40)}, {30, Link('2', 80)}},
                 kPgDn + "2",
                 80},
        LinkCase{"LinkToLineOne", {{40, Link('1', 1)}}, kPgDn + "1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoLinkCase {
  const char* name;
  std::vector<std::pair<int, std::string>> lines;
  std::string keys;
};

void PrintTo(const NoLinkCase& c, std::ostream* os) { *os << c.name; }

class NoLink : public ::testing::TestWithParam<NoLinkCase> {};

// Nothing at all happens: no move, no bell, no message.
TEST_P(NoLink, DoesNothing) {
  const NoLinkCase& c = GetParam();
  HeadlessReader r(DocWith(150, c.lines));
  r.Keys(c.keys);
  EXPECT_EQ(r.RowTrimmed(2), "n1");
  EXPECT_EQ(r.View().state.bottomLine, 23);
  EXPECT_EQ(r.Platform().Bells(), 0);
  // A message is held on the screen by a wait, as InvalidTarget shows, so no waits means no
  // message.
  EXPECT_TRUE(r.Platform().Waits().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NoLink,
    ::testing::Values(
        NoLinkCase{"LinkTwoLinesBelowTheScreen", {{25, Link('7', 90)}}, "7"},
        // A line end right after a digit that is no label still counts.
        NoLinkCase{"LineEndAfterAPlainDigitCounts", {{10, "ends 1"}, {25, Link('1', 60)}}, "1"},
        NoLinkCase{"DigitThenStyleThenText", {{3, "1\x06 text"}}, "1"},
        // The 3 is a hidden digit of the first marker, not a label.
        NoLinkCase{"MarkerDigitsAreNoLabel",
                   {{3,
                     "x\x0f"
                     "3\x0f"
                     "40"}},
                   "3"},
        NoLinkCase{"ZeroIsNoLinkKey", {{3, Link('0', 40)}}, "0"},
        NoLinkCase{"AltKeyBeyondTheMenu", {{3, Link('1', 40)}, {4, Link('2', 50)}}, Alt(3)}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter is the text right after the marker: a line before the first, no digits at all, one
// line past the 150, and a number too large for 32 bits.
class InvalidTarget : public ::testing::TestWithParam<std::string> {};

TEST_P(InvalidTarget, BellAndMessageAndThePageStays) {
  HeadlessReader r(DocWith(150, {{3, "bad 1" + std::string(1, kMarker) + GetParam() + " end"}}));
  const std::string page = r.RowText(2);
  r.Keys("1");
  EXPECT_EQ(r.Platform().Bells(), 1);
  // Stops the test here if there was no wait, as back() on an empty list is undefined. The message
  // is read from the frame kept at the wait because the prompts are back on row 25 once Keys
  // returns.
  ASSERT_EQ(r.Platform().FramesAtWaits().size(), 1u);
  const Frame& flash = r.Platform().FramesAtWaits().back();
  EXPECT_EQ(r.Platform().Waits().back(), 2000u);
  std::string shown;
  for (int col = 1; col <= 20; ++col)
    shown.push_back(static_cast<char>(flash.screen.At(col, 25).ch));
  EXPECT_EQ(shown, "Invalid line number ");
  EXPECT_EQ(flash.screen.At(1, 25).attr, 0xF0);
  EXPECT_EQ(r.RowText(2), page);
  EXPECT_EQ(r.View().state.bottomLine, 23);
  EXPECT_EQ(r.RowText(25, 18, 35), "<F>ind, <R>epeat, ");
}

INSTANTIATE_TEST_SUITE_P(Targets, InvalidTarget, ::testing::Values("0", "", "151", "99999999999"),
                         [](const auto& info) { return ReadableName(info.param); });

TEST(Links, LinkToTheLastLineShowsBlankRowsBelowIt) {
  HeadlessReader r(DocWith(60, {{2, Link('1', 60)}}));
  r.Keys("1");
  EXPECT_EQ(r.RowTrimmed(2), "n60");
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(r.RowText(row), std::string(80, ' '));
  // The bottom line is computed from the top and may pass the end of the document: 60 + 22 = 82 in
  // a document of 60 lines.
  EXPECT_EQ(r.View().state.bottomLine, 82);
  EXPECT_EQ(r.RowText(25, 1, 7), " End   ");
}

TEST(Links, FindOffersTheTargetDigitsAndRepeatSearchesForThem) {
  HeadlessReader r(DocWith(150, {{2, "see " + Link('1', 120)}, {5, "page 120"}, {130, "at 120"}}));
  r.Keys("f" + std::string("zzz") + kEnter);  // not found; the field ended with Enter
  r.Keys("1");
  // Following the link replaced the earlier search text "zzz" with the target's digits.
  EXPECT_EQ(r.View().globals.searchText, "120");
  EXPECT_EQ(r.RowTrimmed(2), "n120");
  // Repeat before any match starts at the top of the body; the hidden digits are not found.
  r.Keys("r");
  EXPECT_EQ(r.RowTrimmed(6), "page 120");
  EXPECT_EQ(r.AttrAt(6, 6), 0x1A);
  r.Keys("r");
  EXPECT_EQ(r.RowTrimmed(12), "n120");
  r.Keys("r");
  EXPECT_EQ(r.RowTrimmed(12), "at 120");
  r.Keys(kHome + "1" + "f");
  EXPECT_EQ(r.RowText(25, 7, 10), "120 ");
}

TEST(Links, TheFirstTwentyEightDigitsAreKept) {
  const std::string digits(30, '0');
  HeadlessReader r(DocWith(40, {{2, "1" + std::string(1, kMarker) + digits + "7"}}));
  r.Keys("1");
  EXPECT_EQ(r.View().globals.searchText, std::string(28, '0'));
  EXPECT_EQ(r.Platform().Bells(), 1);  // 28 zeros are 0, no line
}

TEST(Menu, AltDigitsFollowTheMenuMarkersInOrder) {
  HeadlessReader r(DocWith(150, {{2, Link('1', 40)},
                                 {3, Link('2', 50)},
                                 {4,
                                  "plain \x0f"
                                  "60"},
                                 {5, Link('4', 70)}}));
  EXPECT_EQ(r.View().globals.menuCount, 4);
  r.Keys(Alt(3));
  EXPECT_EQ(r.RowTrimmed(2), "n60");
  r.Keys(Alt(4));
  EXPECT_EQ(r.RowTrimmed(2), "n70");
  r.Keys(Alt(1));  // Alt-1 arrives upper-cased like Shift-F5
  EXPECT_EQ(r.RowTrimmed(2), "n40");
  // With four entries, neither key has a marker to follow, so the page stays where Alt-1 left it.
  r.Keys(Alt(5) + Alt(9));
  EXPECT_EQ(r.RowTrimmed(2), "n40");
  EXPECT_EQ(r.Platform().Bells(), 0);
}

struct MenuCase {
  int menuLine;
  int topLine;  // after Alt-0, from a page further down
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << "menu on line " << c.menuLine; }

class ShowMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ShowMenu, PlacesTheMenuLine) {
  const MenuCase& c = GetParam();
  HeadlessReader r(DocWith(150, {{c.menuLine, "menu " + Link('1', 140)}}));
  r.Keys(kPgDn + kPgDn + kPgDn + kAlt0);
  EXPECT_EQ(r.RowTrimmed(2), "n" + std::to_string(c.topLine));
  EXPECT_EQ(r.View().state.bottomLine, c.topLine + 22);
}

INSTANTIATE_TEST_SUITE_P(Lines, ShowMenu,
                         ::testing::Values(MenuCase{20, 13}, MenuCase{3, 1}, MenuCase{8, 1},
                                           MenuCase{9, 2}, MenuCase{99, 92}),
                         [](const auto& info) {
                           // GoogleTest allows no blanks in a test name and needs each to be
                           // unique, so no two cases may share a menu line.
                           return "OnLine" + std::to_string(info.param.menuLine);
                         });

TEST(Menu, AMarkerStartingItsLineIsShownOnRowTen) {
  HeadlessReader r(DocWith(150, {{30, std::string(1, kMarker) + "140 menu"}}));
  r.Keys(kAlt0);
  EXPECT_EQ(r.RowTrimmed(10), " menu");
  EXPECT_EQ(r.RowTrimmed(2), "n22");
}

TEST(Menu, NoMenuMeansNoAltKeys) {
  HeadlessReader r(DocWith(150, {{130, Link('1', 2)}}));
  EXPECT_EQ(r.View().globals.menuCount, 0);
  r.Keys(kAlt0 + Alt(1));
  EXPECT_EQ(r.RowTrimmed(2), "n1");
}

TEST(Menu, AMenuInTheLastLinesIsNotShown) {
  HeadlessReader r(DocWith(30, {{29, Link('1', 2)}}));
  r.Keys(kAlt0);
  EXPECT_EQ(r.RowTrimmed(2), "n1");
}

}  // namespace
}  // namespace dv::test
