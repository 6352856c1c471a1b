// The screenshot tool: each picture it writes is well-formed SVG (read back with expat), shows
// the text and the palette colours of the headless screen it was made from, and is the picture
// committed under docs/. The renderer's looks and merging are checked on small screens.
#include <expat.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/pc_palette.h"
#include "tools/screenshots/picture_set.h"
#include "tools/screenshots/svg_screen.h"

namespace dv::screenshots {

// GoogleTest finds this through the namespace of its argument, a lookup that ignores unnamed
// namespaces, so it has to stand before the one opened below. Failure messages then show the
// script's name instead of its raw bytes.
void PrintTo(const PictureScript& script, std::ostream* os) { *os << script.name; }

namespace {

namespace fs = std::filesystem;

// What the test reads back from a picture.
struct Element {
  std::string name;
  std::map<std::string, std::string> attrs;
  // Only the characters directly inside this element; those of a nested element go to that
  // element.
  std::string text;
};

struct ParsedSvg {
  bool ok = false;
  std::string error;
  std::vector<Element> elements;  // in document order; text elements carry their characters
};

// The stack in open holds indexes into out->elements, not pointers, because adding an element can
// move the whole vector. The innermost open element is at the back.
struct ParseState {
  ParsedSvg* out;
  std::vector<std::size_t> open;
};

// Flattens the document into a list in the order of the start tags. The three handlers share the
// state passed as user data: a start tag appends an element and pushes its index, characters go to
// the element on top of the stack, and an end tag pops it.
ParsedSvg ParseSvg(const std::string& bytes) {
  ParsedSvg result;
  ParseState state{&result, {}};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** atts) {
        auto* s = static_cast<ParseState*>(data);
        Element e;
        e.name = name;
        // Expat passes names and values alternately in one array that ends with a null pointer,
        // hence the step of two.
        for (int i = 0; atts[i] != nullptr; i += 2) e.attrs[atts[i]] = atts[i + 1];
        s->out->elements.push_back(e);
        s->open.push_back(s->out->elements.size() - 1);
      },
      [](void* data, const XML_Char*) { static_cast<ParseState*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto* s = static_cast<ParseState*>(data);
    // Expat may deliver one text in several pieces, none of them null-terminated, so each piece is
    // appended by its length. Characters outside an open element are dropped.
    if (!s->open.empty()) s->out->elements[s->open.back()].text.append(text, length);
  });
  // The final 1 marks this as the last piece of input, so a document that is empty or cut short
  // counts as an error instead of waiting for more.
  result.ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
  if (!result.ok) {
    // Message and line number come from the parser, so they are read before it is freed.
    result.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return result;
}

// Does no validation, since the text comes from expat, which has already rejected malformed UTF-8.
// The lead byte gives the number of bytes that follow. For E2 96 88 that is 2, the lead byte
// leaves 2, the next byte makes it 0x96 and the last one 0x2588, the full block.
std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// A missing attribute or one that does not start with a number throws, which GoogleTest reports as
// a failure of the running test.
int Number(const Element& e, const std::string& attr) { return std::stoi(e.attrs.at(attr)); }

// Takes the form #RRGGBB and returns 0xRRGGBB, the layout that the palette's rgb values are
// compared in. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::uint32_t Colour(const std::string& fill) {
  EXPECT_EQ(fill.size(), 7u) << fill;
  EXPECT_EQ(fill[0], '#') << fill;
  return static_cast<std::uint32_t>(std::stoul(fill.substr(1), nullptr, 16));
}

// The picture turned back into cells: a glyph and a text colour where a text element stands,
// the background colour of the last rectangle that covers each cell, and the cursor marks.
struct ReadBack {
  // Has no initial value here; Read fills it with blanks first, so a cell without text compares
  // equal to a space.
  std::array<char32_t, kScreenCells> glyph;
  std::array<std::uint32_t, kScreenCells> fg{};
  std::array<bool, kScreenCells> hasText{};
  // A cell that no rectangle covers stays 0, which reads as black.
  std::array<std::uint32_t, kScreenCells> bg{};
  std::vector<std::pair<int, int>> cursors;  // column, row
  std::string title, description;
  std::set<std::uint32_t> fills;
};

// Goes through the elements in document order, which is also SVG's painting order, so a later
// rectangle overwrites the background of an earlier one. The EXPECT lines check on the way that
// everything sits on the cell grid, so each test that calls this checks the grid too.
ReadBack Read(const ParsedSvg& svg) {
  ReadBack r;
  r.glyph.fill(U' ');
  for (const Element& e : svg.elements) {
    if (e.name == "title") r.title = e.text;
    if (e.name == "desc") r.description = e.text;
    // Collected from every kind of element, the cursor and the text included, so that the
    // monochrome test can check the whole picture for stray colours.
    if (e.attrs.count("fill")) r.fills.insert(Colour(e.attrs.at("fill")));
    if (e.name == "rect") {
      const int x = Number(e, "x"), y = Number(e, "y");
      const int w = Number(e, "width"), h = Number(e, "height");
      EXPECT_EQ(x % kCellWidth, 0);
      EXPECT_EQ(w % kCellWidth, 0);
      if (h < kCellHeight) {  // the cursor: a bar at the bottom of its cell
        EXPECT_EQ((y + h) % kCellHeight, 0);
        // The bottom edge of the bar is the bottom edge of its cell, so dividing it gives the row
        // counted from 1 directly: a bar in row 3 ends at 3 * kCellHeight. The left edge gives a
        // column counted from 0, hence the + 1.
        r.cursors.emplace_back(x / kCellWidth + 1, (y + h) / kCellHeight);
        // The bar must not reach the loop below, which would take its colour for a cell's
        // background.
        continue;
      }
      EXPECT_EQ(y % kCellHeight, 0);
      EXPECT_EQ(h % kCellHeight, 0);
      for (int row = y / kCellHeight; row < (y + h) / kCellHeight; ++row)
        for (int col = x / kCellWidth; col < (x + w) / kCellWidth; ++col)
          r.bg[row * kScreenColumns + col] = Colour(e.attrs.at("fill"));
    }
    if (e.name == "text") {
      const int x = Number(e, "x"), y = Number(e, "y");
      EXPECT_EQ(x % kCellWidth, 0);
      // The y of a text element is its baseline, which lies kBaseline below the top of the row.
      EXPECT_EQ((y - kBaseline) % kCellHeight, 0);
      const std::u32string chars = DecodeUtf8(e.text);
      // Counted in characters, not bytes. With textLength at one cell width per character, a run
      // keeps the width of its cells whatever font the viewer has.
      EXPECT_EQ(Number(e, "textLength"), static_cast<int>(chars.size()) * kCellWidth);
      const int row = (y - kBaseline) / kCellHeight;
      for (std::size_t i = 0; i < chars.size(); ++i) {
        const int cell = row * kScreenColumns + x / kCellWidth + static_cast<int>(i);
        if (cell >= kScreenCells) continue;
        r.glyph[cell] = chars[i];
        r.fg[cell] = Colour(e.attrs.at("fill"));
        // Tells a cell that a text run covers from one without text, whose fg is only the initial
        // 0.
        r.hasText[cell] = true;
      }
    }
  }
  return r;
}

std::u32string ScreenRow(const ScreenBuffer& s, int row) {
  std::u32string out;
  for (int c = 1; c <= kScreenColumns; ++c) out.push_back(Cp437ToUnicode(s.At(c, row).ch));
  return out;
}

// Rows count from 1 and the cells are stored row after row, so row 2 takes the indexes from
// kScreenColumns up to 2 * kScreenColumns - 1.
std::u32string PictureRow(const ReadBack& r, int row) {
  return std::u32string(r.glyph.begin() + (row - 1) * kScreenColumns,
                        r.glyph.begin() + row * kScreenColumns);
}

// Makes the rows readable in failure messages.
std::string Utf8(const std::u32string& s) {
  std::string out;
  for (const char32_t c : s) AppendUtf8(out, c);
  return out;
}

// The VGA colours of an attribute on a colour display, straight from the palette.
std::uint32_t ColourFg(std::uint8_t attr) { return kPcPalette[attr & 0x0F].rgb; }
// Bits 4 to 6 pick the background, and bit 7 adds 8 only when bright backgrounds are on. For 0x9F
// that is entry 9 with bright and entry 1 without.
std::uint32_t ColourBg(std::uint8_t attr, bool bright) {
  return kPcPalette[((attr >> 4) & 0x07) | (bright && (attr & 0x80) ? 8 : 0)].rgb;
}

// Binary mode keeps the bytes as they are for the comparison with the committed picture. A file
// that cannot be opened gives an empty string, which then fails to parse.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program once into a scratch folder shared by the picture tests.
class Pictures : public ::testing::TestWithParam<PictureScript> {
 protected:
  // GoogleTest calls this once, before the first test of the suite. If the folder cannot be made,
  // the ASSERT returns early and exitStatus_ stays -1, so every picture test stops at its first
  // line.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "screenshots-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    // The quotes keep a path with spaces in one piece. Only the standard output is discarded;
    // error messages still show in the test log.
    const std::string command =
        std::string("'") + SCREENSHOTS_PROGRAM + "' '" + scratch_.string() + "' > /dev/null";
    exitStatus_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() { fs::remove_all(scratch_); }

  fs::path Made() const { return scratch_ / (GetParam().name + ".svg"); }

  // Static because GoogleTest builds a new fixture object for each test, while the folder and the
  // exit status belong to the whole suite.
  static inline fs::path scratch_;
  static inline int exitStatus_ = -1;
};

TEST_P(Pictures, IsWellFormedSvgWithItsTitleAndDescription) {
  ASSERT_EQ(exitStatus_, 0);
  const ParsedSvg svg = ParseSvg(ReadFile(Made()));
  ASSERT_TRUE(svg.ok) << svg.error;
  ASSERT_FALSE(svg.elements.empty());
  const Element& root = svg.elements.front();
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attrs.at("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(Number(root, "width"), kScreenColumns * kCellWidth);
  EXPECT_EQ(Number(root, "height"), kScreenRows * kCellHeight);
  const ReadBack r = Read(svg);
  EXPECT_EQ(r.title, GetParam().title);
  EXPECT_EQ(r.description, GetParam().description);
}

// The expected screen is made anew in this process by MakeScreen, while the picture came from the
// separate program, so both runs of the script must end on the same screen.
TEST_P(Pictures, ShowsTheTextOfItsScreenRowByRow) {
  ASSERT_EQ(exitStatus_, 0);
  const ScreenPicture screen = MakeScreen(GetParam());
  const ReadBack r = Read(ParseSvg(ReadFile(Made())));
  int rowsWithText = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(Utf8(PictureRow(r, row)), Utf8(ScreenRow(screen.screen, row))) << "row " << row;
    rowsWithText += ScreenRow(screen.screen, row) != std::u32string(kScreenColumns, U' ');
  }
  EXPECT_GE(rowsWithText, 5);  // a picture of a nearly empty screen shows the wrong moment
}

TEST_P(Pictures, UsesThePaletteColoursOfEveryCell) {
  ASSERT_EQ(exitStatus_, 0);
  const ScreenPicture screen = MakeScreen(GetParam());
  const ReadBack r = Read(ParseSvg(ReadFile(Made())));
  if (screen.mono) {
    for (const std::uint32_t fill : r.fills)
      EXPECT_TRUE(fill == 0x000000 || fill == 0xAAAAAA || fill == 0xFFFFFF) << std::hex << fill;
  }
  for (int i = 0; i < kScreenCells; ++i) {
    const std::uint8_t attr = screen.screen.cells[i].attr;
    SCOPED_TRACE("cell " + std::to_string(i % kScreenColumns + 1) + "," +
                 std::to_string(i / kScreenColumns + 1));
    if (screen.mono) {
      // The mask drops bit 3 (bright) and bit 7, so 0x70, 0x78 and 0xF0 all count as reverse. Any
      // other attribute, 0x77 included, has a black background.
      EXPECT_EQ(r.bg[i], (attr & 0x77) == 0x70 ? 0xAAAAAAu : 0x000000u);
      continue;
    }
    EXPECT_EQ(r.bg[i], ColourBg(attr, screen.brightBackground));
    // Blanks are left out because a text run goes on across them in its own colour, which need not
    // be the colour of the blank's attribute.
    if (r.hasText[i] && r.glyph[i] != U' ') {
      EXPECT_EQ(r.fg[i], ColourFg(attr));
    }
  }
}

TEST_P(Pictures, MarksTheCursorOnlyWhereItIsVisible) {
  ASSERT_EQ(exitStatus_, 0);
  const ScreenPicture screen = MakeScreen(GetParam());
  const ReadBack r = Read(ParseSvg(ReadFile(Made())));
  std::vector<std::pair<int, int>> expected;
  if (screen.cursorVisible) expected.emplace_back(screen.cursorColumn, screen.cursorRow);
  // Comparing the whole list also catches a second mark, or a mark for a hidden cursor.
  EXPECT_EQ(r.cursors, expected);
}

TEST_P(Pictures, IsTheCommittedPicture) {
  ASSERT_EQ(exitStatus_, 0);
  if (!DOCVIEW_SHIPPED_DOCUMENT) GTEST_SKIP() << "docview is built with another document";
  const fs::path committed = fs::path(DOCVIEW_SOURCE_DIR) / "docs" / (GetParam().name + ".svg");
  ASSERT_TRUE(fs::exists(committed))
      << committed << " is missing: run `make screenshots` and commit docs/";
  // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps the full text of both pictures out of the
  // failure message.
  EXPECT_TRUE(ReadFile(committed) == ReadFile(Made()))
      << committed << " is not what the current code shows: run `make screenshots` and "
      << "commit docs/";
}

// GoogleTest allows only letters, digits and underscores in these names, so each hyphen is dropped
// and the next letter raised: "two-words" becomes "TwoWords". The results must stay distinct, as
// duplicate names are refused.
std::string PictureName(const ::testing::TestParamInfo<PictureScript>& info) {
  std::string name;
  bool upper = true;
  for (const char c : info.param.name) {
    if (c == '-') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

// The qualified name reaches the function Pictures() of dv::screenshots; the bare name would mean
// the fixture class in the unnamed namespace.
INSTANTIATE_TEST_SUITE_P(Readme, Pictures, ::testing::ValuesIn(dv::screenshots::Pictures()),
                         PictureName);

// A small screen with every look the renderer knows.
ScreenPicture TestScreen(bool mono) {
  ScreenPicture p;
  p.mono = mono;
  for (ScreenCell& c : p.screen.cells) c = {' ', 0x17};
  // Holds the characters that XML treats specially, with blanks in between. It fills columns 3 to
  // 13, and its attribute 0x1E has the same blue background as the page, so it adds a text run but
  // no rectangle.
  const std::string text = "a<b & c>\"d\"";
  for (std::size_t i = 0; i < text.size(); ++i)
    p.screen.At(static_cast<int>(i) + 3, 2) = {static_cast<std::uint8_t>(text[i]), 0x1E};
  for (int col = 1; col <= kScreenColumns; ++col) p.screen.At(col, 25) = {'=', 0x70};
  p.screen.At(10, 10) = {0xDB, 0x4F};
  p.screen.At(11, 10) = {0xB0, 0x4F};
  // On another row and in another column than the two cells above, so its red background cannot
  // merge with theirs.
  p.screen.At(12, 11) = {0x00, 0x4F};
  p.title = "a <title> & more";
  p.description = "\"quoted\"";
  return p;
}

// Expat turns the escapes back into characters, so getting the original strings back shows that
// the renderer escaped them properly.
TEST(SvgScreen, EscapesTextAndKeepsGlyphsOfTheCodePage) {
  const ParsedSvg svg = ParseSvg(RenderSvg(TestScreen(false)));
  ASSERT_TRUE(svg.ok) << svg.error;
  const ReadBack r = Read(svg);
  EXPECT_EQ(r.title, "a <title> & more");
  EXPECT_EQ(r.description, "\"quoted\"");
  EXPECT_EQ(Utf8(PictureRow(r, 2)).substr(0, 13), "  a<b & c>\"d\"");
  EXPECT_EQ(r.glyph[9 * kScreenColumns + 9], U'\u2588');
  EXPECT_EQ(r.glyph[9 * kScreenColumns + 10], U'\u2591');
  EXPECT_EQ(r.glyph[10 * kScreenColumns + 11], U' ');  // byte 0 shows as a blank
}

// One rectangle for the common background, one for the status row, one per other run; blank
// cells do not break a text run, a colour change does.
TEST(SvgScreen, MergesRunsInsteadOfDrawingCells) {
  const ParsedSvg svg = ParseSvg(RenderSvg(TestScreen(false)));
  int rects = 0, texts = 0;
  for (const Element& e : svg.elements) {
    rects += e.name == "rect";
    texts += e.name == "text";
  }
  EXPECT_EQ(rects, 4);  // the blue page, the grey status row, the two red cells on rows 10, 11
  // Row 11 has none, because its only cell that is not a space holds byte 0, which is drawn as a
  // blank.
  EXPECT_EQ(texts, 3);  // row 2, row 10 and the status row
}

TEST(SvgScreen, MergesARunRepeatedOnTheRowsBelowIntoOneRectangle) {
  ScreenPicture p;
  for (ScreenCell& c : p.screen.cells) c = {' ', 0x07};
  for (int row = 5; row <= 15; ++row)
    for (int col = 20; col <= 60; ++col) p.screen.At(col, row) = {' ', 0x30};
  const ParsedSvg svg = ParseSvg(RenderSvg(p));
  std::vector<const Element*> rects;
  for (const Element& e : svg.elements)
    if (e.name == "rect") rects.push_back(&e);
  // ASSERT, because the lines below index the second rectangle. The first one is the page, which
  // has to be painted before the block that lies on it.
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(Number(*rects[1], "y"), 4 * kCellHeight);
  // Rows 5 to 15 are 11 rows and columns 20 to 60 are 41 columns, both ends included.
  EXPECT_EQ(Number(*rects[1], "height"), 11 * kCellHeight);
  EXPECT_EQ(Number(*rects[1], "width"), 41 * kCellWidth);
}

struct LookCase {
  const char* name;
  std::uint8_t attr;
  bool mono, brightBackground;
  CellColours colours;
};

// The two flags after the colours stand for underline and bright, in that order. Only the
// monochrome rows set them: on a colour display brightness is already part of the palette colour,
// as in 0x1E.
const std::vector<LookCase> kLooks = {
    {"colour: yellow on blue", 0x1E, false, false, {0xFFFF55, 0x0000AA, false, false}},
    {"colour: bit 7 with bright backgrounds", 0x9F, false, true, {0xFFFFFF, 0x5555FF}},
    {"colour: bit 7 as blinking keeps the background", 0x9F, false, false, {0xFFFFFF, 0x0000AA}},
    {"colour: brown is not dark yellow", 0x06, false, false, {0xAA5500, 0x000000}},
    {"mono: normal", 0x07, true, false, {0xAAAAAA, 0x000000, false, false}},
    {"mono: bright", 0x0F, true, false, {0xFFFFFF, 0x000000, false, true}},
    {"mono: underline", 0x01, true, false, {0xAAAAAA, 0x000000, true, false}},
    {"mono: reverse", 0x70, true, false, {0x000000, 0xAAAAAA, false, false}},
    {"mono: invisible", 0x00, true, false, {0x000000, 0x000000, false, false}},
};

TEST(SvgScreen, AttributesLookAsTheDisplayShowsThem) {
  for (const LookCase& c : kLooks) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColoursOf(c.attr, c.mono, c.brightBackground), c.colours);
  }
}

}  // namespace
}  // namespace dv::screenshots
