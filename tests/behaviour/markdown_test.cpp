// Markdown documents: each case laid out by mkdocview and read on the reader's screen, links
// followed by their digit, the menu from a table of contents, the title, and the faults
// reported as FILE:LINE:COLUMN.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image/document_source.h"
#include "image/heading_slugs.h"
#include "image/link_labels.h"
#include "image/mkdocview_cli.h"
#include "screen/cp437.h"
#include "tests/support/reader_harness.h"
#include "tests/support/scratch_folder.h"

namespace dv::test {
namespace {

const std::string kAlt0 = Ext(pc_key::kAlt0);
std::string Alt(int n) { return Ext(static_cast<std::uint8_t>(pc_key::kAlt1 + n - 1)); }

ConvertedDocument Markdown(std::string_view file, MarkdownOptions options = {}) {
  ConvertOptions o;
  o.markdown = std::move(options);
  return ConvertDocument(file, SourceMode::Markdown, o);
}

std::string Bytes(const ConvertedDocument& d) { return std::string(d.bytes.begin(), d.bytes.end()); }

std::string FirstMessage(const std::vector<SourceError>& v) { return v.empty() ? "" : v[0].message; }

// A reader showing the Markdown file, which must convert without errors.
HeadlessReader ReaderOf(std::string_view file, MarkdownOptions options = {}) {
  const ConvertedDocument d = Markdown(file, std::move(options));
  EXPECT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
  return HeadlessReader(Bytes(d));
}

// A screen row as UTF-8, trailing blanks removed.
std::string Row(const HeadlessReader& r, int row) {
  std::string out;
  for (const char c : r.RowTrimmed(row)) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// Rows 1 .. n.
std::vector<std::string> Rows(const HeadlessReader& r, int n) {
  std::vector<std::string> rows;
  for (int row = 1; row <= n; ++row) rows.push_back(Row(r, row));
  return rows;
}

struct ScreenCase {
  const char* name;
  std::string markdown;
  std::vector<std::string> rows;  // from row 1, the title bar
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class MarkdownScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MarkdownScreen, ShowsTheLayout) {
  const ScreenCase& c = GetParam();
  const HeadlessReader r = ReaderOf(c.markdown);
  EXPECT_EQ(Rows(r, static_cast<int>(c.rows.size())), c.rows);
}

const std::string kLongParagraph =
    "Every word of this paragraph stays whole, and the lines are filled up to the eightieth "
    "column but never beyond it, whatever the source's own line breaks.";

INSTANTIATE_TEST_SUITE_P(
    Layout, MarkdownScreen,
    ::testing::Values(
        ScreenCase{"ParagraphReflowedToTheWidth",
                   "# T\n\n" + kLongParagraph + "\nSecond source line.\n",
                   {"T",
                    "Every word of this paragraph stays whole, and the lines are filled up to the",
                    "eightieth column but never beyond it, whatever the source's own line breaks.",
                    "Second source line.", ""}},
        ScreenCase{"HardBreaksKept", "# T\n\none  \ntwo\\\nthree<br>four\n",
                   {"T", "one", "two", "three", "four"}},
        ScreenCase{"HeadingsUnderlinedByLevel",
                   "# Title\n\n## Part one\n\ntext\n\n### Deeper\n\nmore\n\n# Second top\n",
                   {"Title", "Part one", "────────", "", "text", "", "Deeper", "", "more", "",
                    "Second top", "══════════", ""}},
        ScreenCase{"NestedListsWithBulletsAndHangingIndents",
                   "# T\n\n- one\n- two words that go on and on and on until they no longer fit "
                   "on one line of the screen\n  - inner\n    - innermost\n",
                   {"T", "  ■ one",
                    "  ■ two words that go on and on and on until they no longer fit on one line of",
                    "    the screen", "    ∙ inner", "      - innermost", ""}},
        ScreenCase{"OrderedListNumbersAligned",
                   "# T\n\n8. eight\n9. nine\n10. ten\n",
                   {"T", "   8. eight", "   9. nine", "  10. ten", ""}},
        ScreenCase{"LooseListItemsApart", "# T\n\n- a\n\n- b\n",
                   {"T", "  ■ a", "", "  ■ b", ""}},
        ScreenCase{"TaskItems", "# T\n\n- [ ] open\n- [x] done\n",
                   {"T", "  [ ] open", "  [x] done", ""}},
        ScreenCase{"BlockQuoteWithABar", "# T\n\n> quoted\n>\n> > inner\n\nafter\n",
                   {"T", "│ quoted", "│", "│ │ inner", "", "after", ""}},
        ScreenCase{"CodeBlockVerbatim",
                   "# T\n\n```\nif (a)\n\tb();   // kept\n\nend\n```\n    indented code\n",
                   {"T", "  if (a)", "          b();   // kept", "", "  end", "", "  indented code",
                    ""}},
        ScreenCase{"ThematicBreakAcrossTheScreen", "# T\n\nabove\n\n---\n\nbelow\n",
                   {"T", "above", "", std::string() + [] {
                      std::string rule;
                      for (int i = 0; i < 80; ++i) rule += "─";
                      return rule;
                    }(),
                    "", "below", ""}},
        ScreenCase{"TableWithBoxDrawingAndAlignment",
                   "# T\n\n| Left | Centre | Right |\n|:-----|:------:|------:|\n| a | b | c |\n"
                   "| longer | x | 12345 |\n",
                   {"T", "┌────────┬────────┬───────┐", "│ Left   │ Centre │ Right │",
                    "├────────┼────────┼───────┤", "│ a      │   b    │     c │",
                    "│ longer │   x    │ 12345 │", "└────────┴────────┴───────┘", ""}},
        ScreenCase{"ImagesLinksHtmlAndEntities",
                   "# T\n\n![the logo](logo.png) <span>see</span> [site](https://example.org), "
                   "<https://example.com> &amp; &lt;tag&gt; caf&eacute;\n\n<div>\ndropped\n</div>\n",
                   {"T", "[the logo] see site <https://example.org>, https://example.com & <tag> café",
                    ""}},
        ScreenCase{"FirstLevelOneHeadingIsTheTitle",
                   "Intro text.\n\n# The Name\n\nBody.\n",
                   {"The Name", "Intro text.", "", "Body.", ""}},
        ScreenCase{"NoHeadingNoTitle", "Just text.\n", {"", "Just text.", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkdownDocument, TitleOptionKeepsTheHeadingInTheBody) {
  MarkdownOptions o;
  o.title = "Given";
  const HeadlessReader r = ReaderOf("# Heading\n\ntext\n", o);
  EXPECT_EQ(Rows(r, 4), (std::vector<std::string>{"Given", "Heading", "═══════", ""}));
}

TEST(MarkdownDocument, TitleIsCutAfterAWordWhereItIsTooLong) {
  std::string heading;
  for (int i = 0; i < 12; ++i) heading += "longword" + std::to_string(i) + " ";
  const ConvertedDocument d = Markdown("# " + heading + "\n\ntext\n");
  ASSERT_TRUE(d.errors.empty());
  const std::string title = Bytes(d).substr(1, Bytes(d).find('\r') - 1);
  EXPECT_EQ(title, "longword0 longword1 longword2 longword3 longword4 longword5 longword6 ...");
  MarkdownOptions o;
  o.fallbackTitle = "notes.md";
  EXPECT_EQ(Bytes(Markdown("## Not level one\n", o)).substr(0, 10), "fnotes.md\r");
}

TEST(MarkdownDocument, HeaderLineIsMadeHereWithThePrintingKind) {
  struct Case {
    std::uint8_t flag;
    const char* status;  // what the status bar offers
  };
  for (const Case c : {Case{'f', "<P>rint, "}, Case{'p', "<P>rint, "}, Case{'#', ""}}) {
    MarkdownOptions o;
    o.headerFlag = c.flag;
    // A first line that starts with a header flag of the text notation is text here (and "#"
    // without a blank after it is no heading).
    const ConvertedDocument d = Markdown("#no heading, and f or p first\n\nfile\n", o);
    EXPECT_EQ(Bytes(d).substr(0, 1), std::string(1, static_cast<char>(c.flag)));
    const HeadlessReader r(Bytes(d));
    EXPECT_EQ(Row(r, 2), "#no heading, and f or p first");
    EXPECT_EQ(r.RowText(25).find("<P>rint") != std::string::npos, std::string(c.status) != "");
  }
}

TEST(MarkdownDocument, StylesShowInTheHighlightAndLeaveNoStyleOpen) {
  const ConvertedDocument d = Markdown("# T\n\nplain *it* **bold** `code` ***both*** end\n");
  ASSERT_TRUE(d.errors.empty());
  // Each style is its own pair of codes; after bold and italic together, italic ends first and
  // bold is switched on again, so the screen keeps the highlight until bold ends too.
  EXPECT_EQ(Bytes(d), "fT\rplain \x10it\x11 \x06" "bold\x05 \x03" "code\x04 \x10\x06" "both\x11\x05 end\r");
  const HeadlessReader r(Bytes(d));
  const std::string row = r.RowTrimmed(2);
  for (const char* word : {"it", "bold", "code", "both"}) {
    const int column = static_cast<int>(row.find(word)) + 1;
    EXPECT_EQ(r.AttrAt(column, 2), 0x1E) << word;
  }
  EXPECT_EQ(r.AttrAt(1, 2), 0x1F);
  EXPECT_EQ(r.AttrAt(static_cast<int>(row.find("end")) + 1, 2), 0x1F);
}

TEST(MarkdownDocument, ParagraphsFitTheWidthLessTheMargin) {
  MarkdownOptions o;
  o.width = 40;
  const ConvertedDocument d = Markdown("# T\n\n" + kLongParagraph + "\n", o);
  ASSERT_TRUE(d.errors.empty());
  std::istringstream lines(Bytes(d));
  std::string line;
  std::getline(lines, line, '\r');  // the header line
  std::string joined;
  while (std::getline(lines, line, '\r')) {
    EXPECT_LE(line.size(), 40u) << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, kLongParagraph);
}

// Quotes nested until no column is left, around an address too long for any line: the address is
// broken into pieces of one column, the document refused for its width, and the layout ends.
TEST(MarkdownDocument, AnAddressInQuotesNestedPastTheWidthEnds) {
  for (int depth : {39, 40, 41, 45}) {
    SCOPED_TRACE(depth);
    std::string quoted;
    for (int i = 0; i < depth; ++i) quoted += "> ";
    const ConvertedDocument d = Markdown("# T\n\n" + quoted + "see https://example.com/" +
                                         std::string(60, 'a') + "\n");
    const std::string bytes = Bytes(d);
    EXPECT_GE(std::count(bytes.begin(), bytes.end(), 'a'), 60);
    EXPECT_FALSE(d.errors.empty());
  }
}

// Lines "filler n" between the sections of a document, so that links and headings stand apart.
std::string Filler(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "filler " + std::to_string(i) + "\n\n";
  return s;
}

// The body line that holds the first byte of the text.
int LineOf(const ConvertedDocument& d, std::string_view text) {
  const std::string bytes = Bytes(d);
  const std::size_t at = bytes.find(text);
  return at == std::string::npos ? 0 : static_cast<int>(std::count(bytes.begin(), bytes.begin() + at, '\r'));
}

TEST(MarkdownLinks, DigitKeyShowsTheHeadingOnTop) {
  const std::string md = "# Doc\n\nSee [the end](#the-end) and [Second part](#second-part).\n\n" +
                         Filler(30) + "## Second part\n\n" + Filler(30) + "## The End!\n\nlast\n";
  const ConvertedDocument d = Markdown(md);
  ASSERT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
  HeadlessReader r(Bytes(d));
  // Two links on one line: two digits, each highlighted beside its text.
  EXPECT_EQ(Row(r, 2), "See 1 the end and 2 Second part.");
  EXPECT_EQ(r.AttrAt(5, 2), 0x1E);
  EXPECT_EQ(r.AttrAt(7, 2), 0x1F);
  r.Keys("2");
  EXPECT_EQ(Row(r, 2), "Second part");
  EXPECT_EQ(r.View().state.bottomLine, LineOf(d, "Second part\x05\r") + 22);
  r.Keys(kHome + "1");
  EXPECT_EQ(Row(r, 2), "The End!");
}

// A digit right after a link's marker would be read as part of its line number.
TEST(MarkdownLinks, LinkWithoutTextBeforeADigitKeepsItsTarget) {
  const ConvertedDocument d = Markdown("# T\n\n## A\n\nx [](#a)5 y\n");
  ASSERT_TRUE(d.errors.empty());
  HeadlessReader r(Bytes(d));
  EXPECT_EQ(Row(r, 5), "x 1 5 y");
  r.Keys("1");
  EXPECT_EQ(Row(r, 2), "A");
}

TEST(MarkdownLinks, NoTwoLinksWithin24LinesShareADigit) {
  std::string md = "# Doc\n\n## Target\n\n";
  // A link every three lines: eight of them in any 24 lines.
  for (int i = 0; i < 60; ++i) md += "line " + std::to_string(i) + " [go](#target)  \nmore\n\n";
  const ConvertedDocument d = Markdown(md);
  ASSERT_TRUE(d.errors.empty());
  EXPECT_TRUE(d.warnings.empty()) << FirstMessage(d.warnings);
  // The label digit of every link, by body line.
  std::vector<std::pair<int, char>> labels;
  const std::string bytes = Bytes(d);
  int line = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') ++line;
    // A label: bold on, the digit, bold off, the marker.
    if (bytes[i] == '\x0F' && i >= 3 && bytes[i - 3] == '\x06' && bytes[i - 1] == '\x05')
      labels.emplace_back(line, bytes[i - 2]);
  }
  ASSERT_EQ(labels.size(), 60u);
  for (std::size_t a = 0; a < labels.size(); ++a) {
    for (std::size_t b = a + 1; b < labels.size() && labels[b].first - labels[a].first < 24; ++b)
      EXPECT_NE(labels[a].second, labels[b].second) << "lines " << labels[a].first << ", " << labels[b].first;
  }
  // Wherever the page stands, each digit on it goes to the target.
  HeadlessReader r(bytes);
  for (int page = 0; page < 5; ++page) {
    int row = 12;
    while (r.RowTrimmed(row).find(" go") == std::string::npos) ++row;
    const std::string text = r.RowTrimmed(row);
    const std::size_t go = text.find(" go");
    const int top = r.View().state.bottomLine - 22;
    r.Keys(std::string(1, text[go - 1]));
    EXPECT_EQ(Row(r, 2), "Target") << "page " << page;
    r.Keys(kHome);
    for (int k = 0; k < top + 20; ++k) r.Keys(kDown);
  }
}

TEST(MarkdownLinks, MoreThanNineLinksIn24LinesAreNamedInAWarning) {
  std::string md = "# Doc\n\n## Target\n\n";
  for (int i = 0; i < 10; ++i) md += "- [link " + std::to_string(i) + "](#target)\n";
  const ConvertedDocument d = Markdown(md, {});
  ASSERT_TRUE(d.errors.empty());
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_EQ(d.warnings[0].line, 14u);
  EXPECT_EQ(d.warnings[0].column, 3u);
  EXPECT_EQ(d.warnings[0].message,
            "more than nine links stand within 24 lines, so this link shares its digit 1 with the "
            "link in line 5; where both are on the screen, the key follows the first");
}

TEST(LinkLabels, EachLinkTakesTheSmallestDigitFreeInTheWindow) {
  const LabelChoice c = ChooseLabels({1, 1, 5, 24, 25, 48, 100});
  // Line 24 still sees line 1 (23 lines apart); line 25 no longer does, nor line 48 line 24.
  EXPECT_EQ(std::string(c.digits.begin(), c.digits.end()), "1234121");
  EXPECT_TRUE(c.shared.empty());
  const LabelChoice crowded = ChooseLabels({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  EXPECT_EQ(std::string(crowded.digits.begin(), crowded.digits.end()), "12345678912");
  EXPECT_EQ(crowded.shared, (std::vector<std::pair<std::size_t, std::size_t>>{{9, 0}, {10, 1}}));
}

TEST(HeadingSlugs, FollowGitHubsRule) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Getting Started", "getting-started"},
      {"What's new in 2.0?", "whats-new-in-20"},
      {"C++ & Rust: a_b-c", "c--rust-a_b-c"},
      {"  Spaces  around ", "--spaces--around-"},
      {"Über Größe", "über-größe"},
      {"Emoji \U0001F680 rocket", "emoji--rocket"},
  };
  for (const auto& [text, slug] : cases) EXPECT_EQ(HeadingSlug(text), slug) << text;
  EXPECT_EQ(UniqueSlugs({"a", "b", "a", "a", "a-1"}),
            (std::vector<std::string>{"a", "b", "a-1", "a-2", "a-1-1"}));
  EXPECT_EQ(DecodeFragment("%C3%BCber%2"), "\xC3\xBC" "ber%2");
}

TEST(MarkdownLinks, RepeatedHeadingsAndEncodedFragmentsResolve) {
  const std::string md = "# Doc\n\n[a](#notes) [b](#notes-1) [c](#%C3%BCber) [d](#Notes)\n\n" +
                         Filler(15) + "## Notes\n\n" + Filler(15) + "## Notes\n\n" + Filler(15) +
                         "## \u00DCber\n\n" + Filler(15) + "end [top](#top)\n";
  const ConvertedDocument d = Markdown(md);
  ASSERT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
  const std::string bytes = Bytes(d);
  const std::string heading = "\x06Notes\x05\r";
  const int first = LineOf(d, heading);
  const std::string afterFirst = bytes.substr(bytes.find(heading) + 1);
  const int second = first + static_cast<int>(std::count(afterFirst.begin(),
                                                         afterFirst.begin() + afterFirst.find(heading), '\r'));
  HeadlessReader r(bytes);
  EXPECT_EQ(Row(r, 2), "1 a 2 b 3 c 4 d");
  const std::vector<std::pair<std::string, int>> jumps = {{"1", first}, {"2", second}, {"4", first}};
  for (const auto& [key, line] : jumps) {
    r.Keys(kHome + key);
    EXPECT_EQ(r.View().state.bottomLine - 22, line) << key;
  }
  r.Keys(kHome + "3");
  EXPECT_EQ(Row(r, 2), "\u00DCber");
  r.Keys(kEnd);
  const std::string last = r.RowTrimmed(24);
  ASSERT_EQ(last.substr(0, 4), "end ");
  r.Keys(last.substr(4, 1));
  EXPECT_EQ(r.View().state.bottomLine, 23);
}

TEST(MarkdownMenu, TableOfContentsBecomesTheMenu) {
  const std::string md = "# Manual\n\nContents:\n\n- [Install](#install)\n- [Use](#use)\n"
                         "  - [Keys](#keys)\n\n" + Filler(20) + "## Install\n\n" + Filler(20) +
                         "## Use\n\n" + Filler(20) + "### Keys\n\nend\n";
  const ConvertedDocument d = Markdown(md);
  ASSERT_TRUE(d.errors.empty());
  HeadlessReader r(Bytes(d));
  EXPECT_EQ(r.View().globals.menuCount, 3);
  EXPECT_EQ(Rows(r, 6), (std::vector<std::string>{"Manual", "Contents:", "", "  ■ 1 Install",
                                                  "  ■ 2 Use", "    ∙ 3 Keys"}));
  r.Keys(Alt(2));
  EXPECT_EQ(Row(r, 2), "Use");
  r.Keys(Alt(3));
  EXPECT_EQ(Row(r, 2), "Keys");
  r.Keys(Alt(1));
  EXPECT_EQ(Row(r, 2), "Install");
  r.Keys(kAlt0);
  EXPECT_EQ(Row(r, 2), "Contents:");
  r.Keys(kPgDn);
  const int bottom = r.View().state.bottomLine;
  r.Keys(Alt(4));  // no fourth entry: nothing happens
  EXPECT_EQ(r.View().state.bottomLine, bottom);
}

TEST(MarkdownMenu, OtherLinksNearTheTopMakeNoAccidentalMenu) {
  struct Case {
    const char* name;
    std::string markdown;
    MarkdownOptions options;
    std::string altTwoShows;  // row 2 after Alt-2 from the second page
    std::string keyOneShows;  // row 2 after key 1 from the top
  };
  MarkdownOptions noMenu;
  noMenu.menu = false;
  const std::string sections = Filler(20) + "## Install\n\n" + Filler(20) + "## Use\n\nend\n";
  const std::string toc = "- [Install](#install)\n\n";
  const std::vector<Case> cases = {
      // Links in running text are no table of contents: every Alt key shows the top.
      {"links in the text", "# M\n\nSee [Use](#use) and [Install](#install).\n\n" + sections, {}, "See 1 Use and 2 Install.", "Use"},
      // The one entry of the table of contents, then the rest lead back to it.
      {"a short table of contents", "# M\n\n" + toc + "See [Use](#use).\n\n" + sections, {}, "  ■ 1 Install", "Install"},
      {"--menu none", "# M\n\n" + toc + sections, noMenu, "  ■ 1 Install", "Install"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedDocument d = Markdown(c.markdown, c.options);
    ASSERT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
    HeadlessReader r(Bytes(d));
    r.Keys(kPgDn + Alt(2));
    EXPECT_EQ(Row(r, 2), c.altTwoShows);
    EXPECT_EQ(r.Platform().Bells(), 0);
    // The digits of the hidden entries are no labels: each key still follows its own link.
    r.Keys(kHome + "1");
    EXPECT_EQ(Row(r, 2), c.keyOneShows);
  }
  // A document without links near its top has no menu at all.
  HeadlessReader plain(Bytes(Markdown("# M\n\n" + sections)));
  EXPECT_EQ(plain.View().globals.menuCount, 0);
}

std::string Repeated(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

struct FaultCase {
  const char* name;
  std::string markdown;
  std::uint32_t line, column;
  std::string message;  // its start
};

TEST(MarkdownDocument, FaultsNameTheirLineAndColumn) {
  const std::vector<FaultCase> cases = {
      {"unknown anchor", "# T\n\ntext\nsee [x](#nowhere) now\n", 4, 5, "no heading has the anchor '#nowhere'"},
      {"unknown anchor near a heading's",
       "# T\n\n## Set-up\n\n## Setup guide\n\nsee [x](#setup)\n", 7, 5,
       "no heading has the anchor '#setup'; did you mean 'set-up'?"},
      {"code too wide", "# T\n\n```\nok\n" + std::string(81, 'c') + "\n```\n", 5, 81,
       "this line of code is 81 columns wide; at most 80 fit here"},
      {"code too wide in a list", "- item\n\n      " + std::string(78, 'c') + "\n", 3, 83,
       "this line of code is 78 columns wide; at most 76 fit here"},
      {"word too wide", "# T\n\nshort " + std::string(81, 'w') + "\n", 3, 7,
       "a word of 81 columns is wider than the 80 columns"},
      {"table too wide", "# T\n\n| " + std::string(40, 'a') + " | " + std::string(40, 'b') + " |\n|-|-|\n", 3, 1,
       "the table is 87 columns wide; at most 80 fit here"},
      {"no code page 437 form", "# T\n\nZa\u017C\u00F3\u0142\u0107 \u0436\n", 3, 8, "U+0436 '\u0436' has no code page 437 form"},
      {"markup glyph", "# T\n\nI \u2665 it\n", 3, 3, "U+2665 '\u2665' is the glyph of a byte the reader takes as markup"},
      // Found by the fuzz target: CommonMark ends a line at a CR alone, too.
      {"lines ended by CR alone", "# T\r\rtext\rsee [x](#nowhere) now\r", 4, 5, "no heading has the anchor"},
      {"a character in a table cell", "# T\n\n| a |\n|---|\n| \u0436 |\n", 5, 3, "U+0436"},
      // Found by the fuzz target: a rule where the quotes around it leave no column.
      {"rule in quotes nested past the width", "# T\n\n" + Repeated("> ", 40) + "***\n", 3, 81,
       "quotes and lists nested this deep leave no column for the rule"},
      // Found by the fuzz target: a fence left open at the end, in quotes past the width.
      {"open fence in quotes nested past the width", Repeated(">", 42) + "~~~", 1, 43,
       "quotes and lists nested this deep leave no column for the code"},
      {"text in quotes nested past the width", "# T\n\n" + Repeated("> ", 40) + "word\n", 3, 81,
       "quotes and lists nested this deep leave no column for the text"},
      {"code too wide by its tabs", "# T\n\n```\n" + std::string(11, '\t') + "x\n```\n", 4, 11,
       "this line of code is 89 columns wide; at most 80 fit here"},
      {"code too wide under an indented fence", "# T\n\n   ~~~\n" + std::string(81, 'c') + "\n~~~\n", 4, 81,
       "this line of code is 81 columns wide; at most 80 fit here"},
      {"a character in code under an indented fence", "# T\n\n   ~~~\n\t\u0436\n~~~\n", 4, 2, "U+0436"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedDocument d = Markdown(c.markdown);
    ASSERT_EQ(d.errors.size(), 1u) << FirstMessage(d.errors);
    EXPECT_EQ(d.errors[0].line, c.line);
    EXPECT_EQ(d.errors[0].column, c.column);
    EXPECT_EQ(d.errors[0].message.substr(0, c.message.size()), c.message);
  }
}

// Found by the fuzz target: the empty line of a code block with no content was said to come
// from the line after the fence, which a fence left open at the end of the file does not have.
TEST(MarkdownDocument, ACodeBlockWithNoContentStandsOnItsFence) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"open at the end of the file", "# T\n\n> ~~~"},
      {"open at the end of the file, after its line end", "# T\n\n> ~~~\n"},
      {"open at the end of its quote", "# T\n\n> ~~~\npara\n"},
      {"closed", "# T\n\n> ~~~\n> ~~~\n"},
  };
  for (const auto& [name, markdown] : cases) {
    SCOPED_TRACE(name);
    const ConvertedDocument d = Markdown(markdown);
    ASSERT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
    const std::size_t bar = Bytes(d).find('\xB3');  // the quote's bar before the empty line
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(d.sourceLine[bar], 3u);
  }
}

TEST(MarkdownDocument, CharactersWithoutAGlyphAreTransliteratedAndCountedByKind) {
  const ConvertedDocument d = Markdown("# T\n\n\u201CZa\u017C\u00F3\u0142\u0107\u201D \u00A9 2024 \u2014 \u00E9t\u00E9\n");
  ASSERT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
  EXPECT_EQ(Bytes(d), "fT\r\"Zaz\xA2lc\" (c) 2024 - \x82t\x82\r");
  std::vector<std::string> warnings;
  for (const SourceError& w : d.warnings)
    warnings.push_back(std::to_string(w.line) + ":" + std::to_string(w.column) + " " + w.message);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "3:1 wrote 2 quotation marks as ASCII; the first is here",
                          "3:4 wrote 3 accented letters as ASCII; the first is here",
                          "3:10 wrote 1 copyright or trade mark sign as ASCII; the first is here",
                          "3:17 wrote 1 dash as ASCII; the first is here"}));
}

// Found by the fuzz target: cmark makes a NUL byte U+FFFD, which has no place in the text.
TEST(MarkdownDocument, NulBytesAreBlanks) {
  const ConvertedDocument d = Markdown(std::string("# T\n\na\0b\n", 9));
  EXPECT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
  EXPECT_EQ(Bytes(d), "fT\ra b\r");
}

TEST(MarkdownDocument, RawHtmlIsDroppedWithOneCountedWarning) {
  const ConvertedDocument d = Markdown("# T\n\n<p align=\"center\">\n<img src=x>\n</p>\n\na <b>b</b> c\n");
  ASSERT_TRUE(d.errors.empty());
  EXPECT_EQ(Bytes(d), "fT\ra b c\r");
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_EQ(d.warnings[0].line, 3u);
  EXPECT_EQ(d.warnings[0].message, "dropped 3 pieces of raw HTML; the first is here");
}


// mkdocview's command line on Markdown files (checks only: no reader is needed).
class MkdocviewMarkdown : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunMkdocview(args, folder_.Path(), out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(folder_.Path(name), bytes);
    return folder_.Path(name);
  }

  ScratchFolder folder_;
  std::string out_, err_;
};

TEST_F(MkdocviewMarkdown, FilesNamedMdAreMarkdownAndFaultsNameFileLineAndColumn) {
  const std::string md = "# Guide\n\n## Start\n\nGo to [the end](#end) or [nowhere](#gone).\n";
  for (const std::string name : {"guide.md", "GUIDE.Markdown"}) {
    const std::string path = Write(name, md);
    EXPECT_EQ(Run({"--check", path}), 1);
    EXPECT_EQ(err_, path + ":5:7: no heading has the anchor '#end'; a heading's anchor is its text in "
                           "lower case, punctuation dropped, blanks as hyphens\n" +
                        path + ":5:26: no heading has the anchor '#gone'; a heading's anchor is its "
                               "text in lower case, punctuation dropped, blanks as hyphens\n");
  }
  // The same text in a .txt file is the text notation, or Markdown when asked for.
  const std::string txt = Write("guide.txt", "# Guide\n\n[x](https://example.org)\n");
  ASSERT_EQ(Run({"--check", txt}), 0) << err_;
  EXPECT_EQ(out_, txt + ": the first line is a header line: \"#\" (no printing), title \" Guide\"; 2 body "
                        "lines, 0 links, 0 menu entries; 34 of 9999 bytes used\n");
  ASSERT_EQ(Run({"--check", "--markdown", txt}), 0) << err_;
  EXPECT_EQ(out_, txt + ": the first line is a header line: \"f\" (printing to the printer or a file), "
                        "title \"Guide\"; 1 body line, 0 links, 0 menu entries; 31 of 9999 bytes used\n");
}

// Found by the fuzz target: the messages named a second line, which the file does not have.
TEST_F(MkdocviewMarkdown, AFenceLeftOpenInQuotesPastTheWidthIsReportedOnItsLine) {
  const std::string path = Write("deep.md", Repeated(">", 42) + "~~~");
  EXPECT_EQ(Run({"--check", path}), 1);
  EXPECT_EQ(err_, path + ":1: line is 83 columns wide; at most 80 fit\n" + path +
                      ":1:43: quotes and lists nested this deep leave no column for the code\n");
}

TEST_F(MkdocviewMarkdown, LinksReportAndOptionsForTheHeaderLine) {
  const std::string path = Write("a.md", "# Guide\n\n- [Start](#start)\n\n## Start\n\nGo.\n");
  ASSERT_EQ(Run({"--links", "--printing", "none", "--title", "Other title", path}), 0) << err_;
  // With a title given, the level-1 heading stays in the body.
  EXPECT_EQ(out_, path + ":3: line 4, label 1, menu entry 1 -> line 6: Start\n" + path +
                      ": the first line is a header line: \"#\" (no printing), title \"Other title\"; "
                      "9 body lines, 1 link, 1 menu entry; 64 of 9999 bytes used\n");
}

TEST_F(MkdocviewMarkdown, OptionsThatDoNotGoTogetherAreUsageErrors) {
  const std::string md = Write("a.md", "# A\n");
  const std::string txt = Write("a.txt", "A\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--raw", "--check", md}, "--raw takes the bytes as they are, but Markdown is laid out"},
      {{"--raw", "--markdown", "--check", txt}, "--raw takes the bytes as they are"},
      {{"--title", "T", "--check", txt}, "--title, --printing and --menu are for Markdown documents"},
      {{"--menu", "none", "--check", txt}, "--title, --printing and --menu are for Markdown documents"},
      {{"--printing", "screen", "--check", md}, "--printing takes none, printer or file"},
      {{"--menu", "all", "--check", md}, "--menu takes none or contents"},
      {{"--raw", "--wrap", "--check", txt}, "--raw and --wrap do not go together"},
  };
  for (const auto& [args, message] : cases) {
    EXPECT_EQ(Run(args), 2) << message;
    EXPECT_NE(err_.find(message), std::string::npos) << err_;
  }
}

TEST_F(MkdocviewMarkdown, WrapReflowsTheWideParagraphsOfATextDocument) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  words.pop_back();
  const std::string path = Write("t.txt", "fT\n\\1[end] to the end\n\n  " + words + "\n    more\n\n" +
                                              "short line\nkept as it is\n\n\\#[end]The end.\n");
  ASSERT_EQ(Run({"--check", path}), 1);
  ASSERT_EQ(Run({"--check", "--wrap", "--margin", "10", path}), 0) << err_;
  ConvertOptions o;
  o.wrapWidth = 70;
  const ConvertedDocument d = ConvertDocument(ReadFile(path), SourceMode::Text, o);
  ASSERT_TRUE(d.errors.empty()) << FirstMessage(d.errors);
  // The first line keeps its indentation, the rest take the second line's; the link still
  // finds its line, which has moved up.
  EXPECT_EQ(Bytes(d),
            "fT\r\x06" "1\x05\x0F" "11 to the end\r\r"
            "  word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10\r"
            "    word11 word12 word13 word14 word15 word16 word17 word18 word19\r"
            "    word20 word21 word22 word23 word24 word25 word26 word27 word28\r"
            "    word29 more\r\r"
            "short line\rkept as it is\r\rThe end.\r");
  EXPECT_EQ(d.sourceLine[Bytes(d).find("word11")], 4u);
  EXPECT_EQ(d.sourceLine[Bytes(d).find("more")], 5u);
}

// The README's example: the list of links is the menu; the link further down would be a menu
// entry for the reader, so hidden entries fill the menu's places, and the reports leave them out.
TEST_F(MkdocviewMarkdown, ReportsLeaveOutTheHiddenMenuEntries) {
  const std::string path = Write("trip.md",
                                 "# Trip notes\n\n- [Packing](#packing)\n- [The route](#the-route)\n\n"
                                 "## Packing\nTake *warm* socks, **a map** and `tea`.\n\n## The route\n"
                                 "North along the river, then see [Packing](#packing) again.\n");
  ASSERT_EQ(Run({"--links", path}), 0) << err_;
  EXPECT_EQ(out_, path + ":3: line 1, label 1, menu entry 1 -> line 4: Packing\n" + path +
                      ":4: line 2, label 2, menu entry 2 -> line 9: The route\n" + path +
                      ":10: line 12, label 3 -> line 4: Packing\n" + path +
                      ": the first line is a header line: \"f\" (printing to the printer or a file), "
                      "title \"Trip notes\"; 12 body lines, 3 links, 2 menu entries; 395 of 9999 bytes "
                      "used\n");
  HeadlessReader r(Bytes(Markdown(ReadFile(path))));
  r.Keys(Alt(2));
  EXPECT_EQ(Row(r, 2), "The route");
  r.Keys(Alt(3));  // a hidden entry: back to the list of links
  EXPECT_EQ(Row(r, 2), "  \u25A0 1 Packing");
  r.Keys(kEnd + "3");
  EXPECT_EQ(Row(r, 2), "Packing");
  r.Keys(kHome + "2");  // the hidden entries stand below the list and are no labels
  EXPECT_EQ(Row(r, 2), "The route");
}
}  // namespace
}  // namespace dv::test
