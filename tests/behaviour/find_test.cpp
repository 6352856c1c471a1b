// Find and Repeat: the prompt and its field, matching (case, markup, overlaps, the document's
// end), where the page is placed, which cells the match is repainted on, and NOT FOUND.
#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

constexpr std::uint8_t kMatch = 0x1A;  // light green on blue

// Keystrokes for one whole search: f opens the prompt, the text goes into the field and Enter
// confirms it. In a second search the prompt already offers the previous text, and the first typed
// character replaces it, so callers need not clear the field.
std::string Find(std::string_view text) { return "f" + std::string(text) + kEnter; }

// Lines that hold none of the words searched for, used to push a later match off the first page.
// The same document comes back, so calls can be chained.
Document& Filler(Document& d, int count) {
  for (int i = 0; i < count; ++i) d.Line("text");
  return d;
}

// Every run of cells in the attribute on rows 2 .. 24, as "row,column:text", blank-separated.
std::string Highlights(const HeadlessReader& r, std::uint8_t attr = kMatch) {
  std::string out;
  // Rows 1 and 25 stay out because the title and status bars use 0x70, which is also the match
  // attribute on mono.
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (r.AttrAt(col, row) != attr) continue;
      // The run grows while the next cell has the attribute and stops at column 80, so no cell
      // past the row is read. Setting col to end afterwards makes the loop go on behind the run,
      // which is thus reported once.
      int end = col;
      while (end < 80 && r.AttrAt(end + 1, row) == attr) ++end;
      if (!out.empty()) out += ' ';
      out += std::to_string(row) + "," + std::to_string(col) + ":" + r.RowText(row, col, end);
      col = end;
    }
  }
  return out;
}

TEST(Find, PromptAndFieldOnTheStatusRow) {
  HeadlessReader r(Document().Line("alpha").Text());
  r.Keys("f" + std::string("wo"));
  EXPECT_EQ(r.RowText(25, 1, 6), "Find: ");
  for (int col = 1; col <= 6; ++col) EXPECT_EQ(r.AttrAt(col, 25), 0x1E);
  // The field is 28 cells wide, columns 7 to 34: two typed characters and 26 blanks. The cursor
  // stands behind the text, at 7 + 2 = 9, and from column 35 the bar has its own attribute again.
  EXPECT_EQ(r.RowText(25, 7, 34), "wo" + std::string(26, ' '));
  for (int col = 7; col <= 34; ++col) EXPECT_EQ(r.AttrAt(col, 25), 0x1F);
  EXPECT_EQ(r.AttrAt(35, 25), 0x70);
  EXPECT_TRUE(r.Platform().NewestFrame().cursorVisible);
  EXPECT_EQ(r.Con().cursorColumn, 9);
  EXPECT_EQ(r.Con().cursorRow, 25);
}

TEST(Find, OffersThePreviousTextAndRestoresTheStatusBar) {
  HeadlessReader r(Document().Line("alpha").Text());
  r.Keys(Find("alpha"));
  EXPECT_EQ(r.RowText(25, 18, 35), "<F>ind, <R>epeat, ");
  EXPECT_FALSE(r.Platform().Bios().CursorVisible());
  r.Keys("f");
  EXPECT_EQ(r.RowText(25, 7, 12), "alpha ");
  EXPECT_EQ(r.Con().cursorColumn, 12);
}

TEST(Find, EscSearchesNothingAndDisablesRepeat) {
  Document d;
  d.Line("text").Line("alpha");
  Filler(d, 30).Line("beta");
  HeadlessReader r(d.Text());
  r.Keys(Find("alpha"));
  ASSERT_EQ(Highlights(r), "3,1:alpha");
  r.Keys("f" + std::string("beta") + kEsc);
  EXPECT_EQ(r.View().globals.searchText, "alpha");
  EXPECT_EQ(r.View().globals.inputResult, 0);
  r.Keys("r");
  EXPECT_EQ(r.RowTrimmed(2), "text");
  EXPECT_EQ(Highlights(r), "3,1:alpha");
  // "alpha" occurs once, so a Repeat that did search would miss and wait for the NOT FOUND flash.
  // No wait shows that it did not search.
  EXPECT_TRUE(r.Platform().Waits().empty());
}

TEST(Find, EmptyTextSearchesNothing) {
  HeadlessReader r(Document().Line("alpha").Text());
  r.Keys("f" + kEnter + "r");
  // Enter on an empty field gives 1, where Esc gives 0, yet neither starts a search.
  EXPECT_EQ(r.View().globals.inputResult, 1);
  EXPECT_TRUE(r.Platform().Waits().empty());
  EXPECT_EQ(Highlights(r), "");
}

TEST(Find, FoldsTheCaseOfLettersOnly) {
  HeadlessReader r(Document().Line("one AB").Line("two Ab").Line("three ab").Line("four [").Text());
  r.Keys(Find("ab"));
  EXPECT_EQ(Highlights(r), "2,5:AB");
  r.Keys("r");
  EXPECT_EQ(Highlights(r), "3,5:Ab");
  r.Keys("r");
  EXPECT_EQ(Highlights(r), "4,7:ab");
  // "{" and "[" differ by 0x20, just as "a" and "A" do. Folding by that bit without testing for a
  // letter would find "[" here.
  r.Keys(Find("{"));
  EXPECT_EQ(r.Platform().Waits().size(), 1u);
  r.Keys(Find("["));
  EXPECT_EQ(Highlights(r), "5,6:[");
}

// The margin comes last and has a default, so only a case that needs one has to give it.
struct MatchCase {
  const char* name;
  std::string line;  // the only body line
  std::string text;
  std::string highlights;
  std::uint8_t leftMargin = 0;
};

// GoogleTest calls this to print a parameter. Without it a failure would show the struct's raw
// bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class FindMatch : public ::testing::TestWithParam<MatchCase> {};

// Where the match is repainted: the document's own characters, on the columns the page drew.
TEST_P(FindMatch, RepaintsTheVisibleCharacters) {
  const MatchCase& c = GetParam();
  RunOptions options;
  options.image.leftMargin = c.leftMargin;
  HeadlessReader r(Document().Line(c.line).Line("end").Text(), options);
  // The row is kept from before the search: repainting may change attributes but no characters, so
  // typing "WORD" must leave "word" on the page.
  const std::string page = r.RowText(2);
  r.Keys(Find(c.text));
  EXPECT_EQ(Highlights(r), c.highlights);
  EXPECT_EQ(r.RowText(2), page);
  EXPECT_TRUE(r.Platform().Waits().empty());
}

// A style code such as \x06, or a marker (\x0f and its two digits), takes no cell: in "xy ab",
// marker, "cd" the match covers columns 4 to 7 without a gap. In "ABABC" the try at column 1 fails
// on the third character, and the search must start again at column 2, not behind the failed part,
// to find column 3. The literals are split after \x0f because a hex escape would swallow the
// digits that follow.
INSTANTIATE_TEST_SUITE_P(
    Lines, FindMatch,
    ::testing::Values(MatchCase{"FirstCharacterOfTheBody", "word first", "word", "2,1:word"},
                      MatchCase{"StyleCodeInsideTheWord", "say wo\x06rd here", "WORD", "2,5:word"},
                      MatchCase{"OverlappingStart", "xAAB", "ab", "2,3:AB"},
                      MatchCase{"OverlappingLongerStart", "ABABC", "abc", "2,3:ABC"},
                      MatchCase{"RestartAfterFailedPartialMatch", "aaaab", "aab", "2,3:aab"},
                      MatchCase{"MarkerInsideTheMatch",
                                "xy ab\x0f"
                                "99cd zz",
                                "abcd", "2,4:abcd"},
                      MatchCase{"TwoMarkersInsideTheMatch",
                                "a\x0f"
                                "12\x0f"
                                "34b",
                                "ab", "2,1:ab"},
                      MatchCase{"LabelBeforeItsMarker",
                                "go 1\x0f"
                                "40 now",
                                "1 n", "2,4:1 n"},
                      MatchCase{"TabsAndMarkupBeforeTheMatch",
                                "\t\x06"
                                "a\x0f"
                                "12\tfoo",
                                "foo", "2,21:foo", 3},
                      MatchCase{"LastColumn", std::string(77, '-') + "xyz", "xyz", "2,78:xyz"}),
    [](const auto& info) { return std::string(info.param.name); });

class FindMiss : public ::testing::TestWithParam<std::string> {};

// Hidden marker digits, the text across a line end or a tab, and the blank past the document's
// end are never found.
TEST_P(FindMiss, FlashesNotFound) {
  HeadlessReader r(Document()
                       .Line("go 1\x0f"
                             "40 now")
                       .Line("a\x0f"
                             "12\x0f"
                             "34b")
                       .Line("tab\tbed")
                       .Line("last")
                       .Text());
  r.Keys(Find(GetParam()));
  EXPECT_EQ(Highlights(r), "");
  EXPECT_EQ(r.Platform().Waits().size(), 1u);
}

// "nowa" would need the end of one line joined to the start of the next, "tabbed" a tab that
// counts for nothing, and "b bed" a tab that counts as one blank. "4" occurs only among marker
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, FindMiss,
                         ::testing::Values("40", "12", "34", "4", "nowa", "tabbed", "b bed",
                                           "last "),
                         [](const auto& info) { return ReadableName(info.param); });

// The blank that pads the block after the document's last line end is not part of it.
TEST(Find, NeverFindsThePaddingAfterTheDocument) {
  // The body has no blank of its own, so a hit could only come from the padding.
  HeadlessReader r(Document().Line("xyz").Text());
  r.Keys(Find(" "));
  EXPECT_EQ(Highlights(r), "");
  EXPECT_EQ(r.Platform().Waits().size(), 1u);
}

TEST(Find, AHeaderOnlyDocumentFindsNothingAndKeepsTheTitle) {
  HeadlessReader r(Document().Header('#', "Title").Text());
  r.Keys(Find(" "));
  EXPECT_EQ(r.Platform().Waits().size(), 1u);
  EXPECT_EQ(r.RowTrimmed(1), "Title");
  // Highlights leaves out row 1, so the title's cells are checked here for a repaint.
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(r.AttrAt(col, 1), 0x70);
}

TEST(Find, NeverSearchesTheHeaderLine) {
  HeadlessReader r(Document().Header('#', "word title").Line("a word").Text());
  r.Keys(Find("word"));
  EXPECT_EQ(Highlights(r), "2,3:word");
  EXPECT_EQ(r.AttrAt(1, 1), 0x70);
}

TEST(Find, PlacesTheMatchOnItsOwnRowNearTheTopElseOnRow12) {
  HeadlessReader r(Document()
                       .Lines(4, "l")
                       .Line("target 5")
                       .Lines(34, "l")
                       .Line("target 40")
                       .Lines(30, "l")
                       .Text());
  r.Keys(Find("target"));
  EXPECT_EQ(r.RowTrimmed(2), "l1");
  EXPECT_EQ(Highlights(r), "6,1:target");
  EXPECT_EQ(r.View().state.bottomLine, 23);
  EXPECT_EQ(r.View().globals.inputResult, 6);
  r.Keys("r");
  EXPECT_EQ(r.RowTrimmed(2), "l30");
  EXPECT_EQ(r.RowTrimmed(12), "target 40");
  EXPECT_EQ(Highlights(r), "12,1:target");
  EXPECT_EQ(r.View().state.bottomLine, 52);
  EXPECT_EQ(r.View().globals.inputResult, 12);
  EXPECT_EQ(r.RowText(25, 76, 79), "  52");
}

TEST(Find, AMatchOnTheFirstCharacterOfALine) {
  HeadlessReader r(Document().Line("abc").Line("Qrs").Text());
  r.Keys(Find("q"));
  EXPECT_EQ(Highlights(r), "3,1:Q");
}

TEST(Find, RepeatToTheEndThenNotFound) {
  Document d;
  d.Line("a cat");
  Filler(d, 28).Line("cat");
  Filler(d, 30);
  HeadlessReader r(d.Text());
  r.Keys(Find("cat"));
  EXPECT_EQ(Highlights(r), "2,3:cat");
  r.Keys("r");
  EXPECT_EQ(Highlights(r), "12,1:cat");
  const std::uint16_t last = r.View().state.lastMatchPos;
  r.Keys("r");
  ASSERT_EQ(r.Platform().FramesAtWaits().size(), 1u);
  // The message is gone once the wait is over, so it is read from the frame captured during the
  // wait.
  const Frame& flash = r.Platform().FramesAtWaits().back();
  EXPECT_EQ(r.Platform().Waits().back(), 2000u);
  std::string shown;
  for (int col = 1; col <= 18; ++col)
    shown.push_back(static_cast<char>(flash.screen.At(col, 25).ch));
  EXPECT_EQ(shown, "    NOT FOUND    <");
  // 0xF0 is the bar's 0x70 with the blink bit set. It covers 16 cells; the blank in column 17
  // already belongs to the normal bar.
  for (int col = 1; col <= 16; ++col) EXPECT_EQ(flash.screen.At(col, 25).attr, 0xF0);
  EXPECT_EQ(flash.screen.At(17, 25).attr, 0x70);
  // The page stays, and so does the position Repeat resumes from.
  EXPECT_EQ(Highlights(r), "12,1:cat");
  EXPECT_EQ(r.View().state.lastMatchPos, last);
  EXPECT_EQ(r.RowText(25, 1, 35), " More.." + std::string(10, ' ') + "<F>ind, <R>epeat, ");
  // Starting over from the top would find "a cat" again. A second wait shows that Repeat resumed
  // behind the last match and missed once more.
  r.Keys("r");
  EXPECT_EQ(r.Platform().Waits().size(), 2u);
}

TEST(Find, MatchIsBlackOnLightGreyOnMono) {
  RunOptions options;
  options.platform.adapter = AdapterKind::Mono;
  HeadlessReader r(Document().Line("x word").Text(), options);
  r.Keys(Find("word"));
  EXPECT_EQ(Highlights(r, 0x70), "2,3:word");
}

}  // namespace
}  // namespace dv::test
