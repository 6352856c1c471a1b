// The page view: how document lines become rows 2 .. 24 (tabs, markers, style codes, the left
// margin, over-wide lines), blank rows past the end, and how the highlight state runs on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

constexpr std::uint8_t kNormal = 0x1F;  // ImageOptions defaults on a colour adapter
constexpr std::uint8_t kHighlight = 0x1E;

std::string Pad(std::string s, char fill = ' ') {
  s.resize(80, fill);
  return s;
}

// One character per column: 'n' normal, 'h' highlight.
std::string AttrRow(const HeadlessReader& r, int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) {
    const std::uint8_t a = r.AttrAt(c, row);
    s.push_back(a == kNormal ? 'n' : a == kHighlight ? 'h' : '?');
  }
  return s;
}

// Row 25 as the key loop leaves it for a document without print permission.
std::string StatusRow(const char* indicator, const char* number) {
  return std::string(indicator) + std::string(10, ' ') +
         "<F>ind, <R>epeat, F1: Help, \x18/\x19,PgUp/Dn,Hm/End, Esc: quit " + number + " ";
}

TEST(PageView, TenLineDocumentLeavesBlankRowsAndCountsThem) {
  for (std::uint8_t margin : {0, 4}) {
    SCOPED_TRACE("left margin " + std::to_string(margin));
    RunOptions options;
    options.image.leftMargin = margin;
    HeadlessReader r(Document().Lines(10).Text(), options);
    r.Keys("");
    const std::string indent(margin, ' ');
    for (int n = 1; n <= 10; ++n)
      EXPECT_EQ(r.RowText(n + 1), Pad(indent + "line " + std::to_string(n)));
    for (int row = 12; row <= 24; ++row) {
      EXPECT_EQ(r.RowText(row), Pad("")) << "row " << row;
      EXPECT_EQ(AttrRow(r, row), Pad("", 'n')) << "row " << row;
    }
    EXPECT_EQ(r.View().state.bottomLine, 23);
    EXPECT_EQ(r.RowText(25), StatusRow(" End   ", "  23"));
  }
}

struct RowCase {
  const char* name;
  std::string line;        // the document line under test
  std::string shown;       // its row, up to column 80 (padded with blanks)
  std::string attrs = "";  // 'n' / 'h' per column from column 1; the rest repeats the last one
  std::uint8_t margin = 0;
};

std::string Repeat(const char* unit, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += unit;
  return s;
}

const std::string kAlphabet80 = Repeat("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4).substr(0, 80);

// The markup bytes by name, so that no hexadecimal escape runs into the text after it.
const std::string kMarker = "\x0F", kUnderlineOn = "\x03", kUnderlineOff = "\x04",
                  kBoldOff = "\x05", kBoldOn = "\x06", kItalicOn = "\x10", kItalicOff = "\x11";
const std::string kControls = "\x0A\x07\x7F\xFF";

const std::vector<RowCase> kRowCases = {
    {"exactly 80 columns", kAlphabet80, kAlphabet80},
    {"tab that starts at column 77", std::string(76, 'x') + "\t", std::string(76, 'x')},
    {"tab inside a line is 8 blanks", "ab\tcd", "ab        cd"},
    {"marker digits hidden", "go" + kMarker + "123x", "gox"},
    {"marker digits at the line end", "see 5" + kMarker + "12", "see 5"},
    {"style code between marker and digits", "go" + kMarker + kBoldOn + "12", "go12", "nnh"},
    {"all six style codes",
     kUnderlineOn + "a" + kUnderlineOff + "b" + kBoldOn + "c" + kBoldOff + "d" + kItalicOn + "e" +
         kItalicOff + "f",
     "abcdef", "hnhnhn"},
    {"control bytes are glyphs", "a" + kControls + "b", "a" + kControls + "b"},
    {"margin 4", "abc", "    abc", "", 4},
    {"margin 4 and 76 columns", std::string(76, 'm'), "    " + std::string(76, 'm'), "", 4},
    // Lines that break the 80-column rule are cut; the rest of the line is not shown.
    {"90 columns cut at 80", kAlphabet80 + "0123456789", kAlphabet80},
    {"tab across column 80", std::string(75, 'x') + "\tyyy", std::string(75, 'x')},
    {"margin 4 and 80 columns", kAlphabet80, "    " + kAlphabet80.substr(0, 76), "", 4},
    // A style code or a marker after the 80th column of a full line still belongs to that line.
    {"style code after column 80", kAlphabet80 + kBoldOn, kAlphabet80},
    {"link marker after column 80", kAlphabet80 + kMarker + "12", kAlphabet80},
};

// The case's line is drawn on rows 23 and 24 (two copies) with "next" after it: row 24 shows
// that drawing row 23 left drawPos at the next line, row 25 that nothing ran past column 80,
// and a scroll shows the line after it.
TEST(PageView, DrawsEachKindOfLine) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.image.leftMargin = c.margin;
    HeadlessReader r(Document().Lines(21, "row ").Line(c.line).Line(c.line).Line("next").Text(),
                     options);
    // Before the key loop row 25 holds only the status bar, so anything run on from row 24
    // would show there.
    EXPECT_EQ(r.RowText(25), StatusRow("       ", "L:  "));
    for (int col = 1; col <= 79; ++col) EXPECT_EQ(r.AttrAt(col, 25), 0x70) << "column " << col;
    r.Keys("");
    EXPECT_EQ(r.RowText(23), Pad(c.shown));
    EXPECT_EQ(r.RowText(24), Pad(c.shown));
    if (!c.attrs.empty()) {
      EXPECT_EQ(AttrRow(r, 23), Pad(c.attrs, c.attrs.back()));
    }
    EXPECT_EQ(r.RowText(25), StatusRow(" More..", "  23"));
    r.Keys(kDown);
    EXPECT_EQ(r.RowText(23), Pad(c.shown));
    EXPECT_EQ(r.RowText(24), Pad(std::string(c.margin, ' ') + "next"));
    EXPECT_EQ(r.View().state.bottomLine, 24);
  }
}

TEST(PageView, HighlightRunsOnIntoNextRowsAndBlankRowsButARedrawStartsPlain) {
  HeadlessReader r(Document().Line("calm \x06hot").Line("still").Text());
  EXPECT_EQ(AttrRow(r, 2), Pad("nnnnnh", 'h'));
  EXPECT_EQ(AttrRow(r, 3), Pad("", 'h'));
  for (int row = 4; row <= 24; ++row) EXPECT_EQ(AttrRow(r, row), Pad("", 'h')) << "row " << row;
  r.Keys(kHome);
  EXPECT_EQ(AttrRow(r, 2), Pad("nnnnnh", 'h'));
}

// Line 23 switches the highlight on and line 24 is plain text, so the state the first page
// leaves behind is the highlight.
TEST(PageView, HighlightRunsIntoAScrollDownButNotIntoAScrollUpOrARedraw) {
  const std::string doc = Document().Lines(22).Line("\x06hot").Line("cool").Lines(10).Text();
  struct Case {
    const char* name;
    std::string keys;
    std::string row2Attrs;
  };
  const Case cases[] = {
      {"scroll up draws the new top row from normal", kDown + kUp, Pad("", 'n')},
      {"page up starts from normal", kDown + kPgUp, Pad("", 'n')},
      {"home starts from normal", kDown + kHome, Pad("", 'n')},
  };
  HeadlessReader r(doc);
  r.Keys(kDown);
  EXPECT_EQ(r.RowTrimmed(24), "cool");
  EXPECT_EQ(AttrRow(r, 24), Pad("", 'h'));  // the scrolled-in row carries the highlight on
  EXPECT_EQ(AttrRow(r, 23), Pad("", 'h'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessReader s(doc);
    s.Keys(c.keys);
    EXPECT_EQ(s.RowTrimmed(2), "line 1");
    EXPECT_EQ(AttrRow(s, 2), c.row2Attrs);
  }
}

}  // namespace
}  // namespace dv::test
