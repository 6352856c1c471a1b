// The help window: its frame and shadow, the lines that depend on the menu and on file output,
// the attributes on colour and mono, closing it with any key, and the page drawn back.
#include <gtest/gtest.h>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// This is the dark shade character of code page 437. As a char it is negative where char is
// signed, so the comparisons with CharAt cast it to uint8_t first.
constexpr char kShade = '\xB2';

// Only trailing blanks are removed. Leading ones stay, so the expected strings check the
// indentation too: 21 blanks before the title on row 4 put it at column 15 + 21 = 36.
std::string Trimmed(const HeadlessReader& r, int row, int from, int to) {
  std::string s = r.RowText(row, from, to);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Rows 9 .. 22 of the window, from column 15, each trimmed, joined with '\n'.
std::string ItemLines(const HeadlessReader& r) {
  std::string out;
  // The newline is added after trimming, so a blank row still counts as an empty line. Rows 9 to
  // 22 give 14 lines, and the expected texts below must have 14 as well.
  for (int row = 9; row <= 22; ++row) out += Trimmed(r, row, 15, 64) + "\n";
  return out;
}

// The first line stands for row 9 and the last for row 22. The closing prompt has 11 leading
// blanks, so it starts at column 15 + 11 = 26, where the attribute test expects the title colour
// to begin.
const char* const kWithMenu =
    "\n"
    "     <F>ind  : find text within the document\n"
    "\n"
    "     <R>epeat: repeat last find operation\n"
    "\n"
    "     Alt-0   : move to main menu\n"
    "\n"
    "     Alt-1 .. Alt-9 : move directly to main\n"
    "                      menu picks\n"
    "\n"
    "    Colors: run program with parameter of 0..18\n"
    "                for different colors\n"
    "\n"
    "           - Press any key to exit help -\n";

// This has the same 14 rows as the text with a menu. The End item takes one row where the Alt-1
// item takes two, so rows 17 and 18 are both blank here and the Colors line stays on row 19.
const char* const kWithoutMenu =
    "\n"
    "     <F>ind  : find text within the document\n"
    "\n"
    "     <R>epeat: repeat last find operation\n"
    "\n"
    "     Home    : go to start of document\n"
    "\n"
    "     End     : go to end of document\n"
    "\n"
    "\n"
    "    Colors: run program with parameter of 0..18\n"
    "                for different colors\n"
    "\n"
    "           - Press any key to exit help -\n";

TEST(Help, WithAMenuListsTheAltKeys) {
  // The literal is split after \x0f because a hex escape takes in every hex digit that follows;
  // written as one piece, the 3 would become part of the escape.
  HeadlessReader r(Document()
                       .Line("1\x0f"
                             "3")
                       .Lines(30)
                       .Text());
  r.Keys(kF1);
  EXPECT_EQ(ItemLines(r), kWithMenu);
  EXPECT_EQ(Trimmed(r, 4, 15, 64), std::string(21, ' ') + "- Help -");
  for (int row : {3, 5, 6, 7}) EXPECT_EQ(Trimmed(r, row, 15, 64), "") << row;
}

TEST(Help, WithoutAMenuListsHomeAndEnd) {
  HeadlessReader r(Document().Lines(30).Text());
  r.Keys(kF1);
  EXPECT_EQ(ItemLines(r), kWithoutMenu);
}

struct PrintLineCase {
  char flag;  // header flag; 0 for no header line
  const char* text;
};

// GoogleTest finds this overload through the namespace of the parameter type and prints the text
// in failure messages instead of the raw bytes of the struct.
void PrintTo(const PrintLineCase& c, std::ostream* os) { *os << c.text; }

class HelpPrintLine : public ::testing::TestWithParam<PrintLineCase> {};

TEST_P(HelpPrintLine, NamesFileOutputOnlyWhenAllowed) {
  Document d;
  d.Lines(30);
  if (GetParam().flag != 0) d.Header(GetParam().flag, "Title");
  HeadlessReader r(d.Text());
  r.Keys(kF1);
  // Row 8 lies just above the rows ItemLines reads, so the two checks together cover the item list
  // from its first line.
  EXPECT_EQ(Trimmed(r, 8, 15, 64), std::string(5, ' ') + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, HelpPrintLine,
    ::testing::Values(PrintLineCase{'f', "<P>rint : to send text to printer OR file"},
                      PrintLineCase{'p', "<P>rint : to send text to printer"},
                      PrintLineCase{'#', "<P>rint : to send text to printer"},
                      PrintLineCase{0, "<P>rint : to send text to printer"}),
    [](const auto& info) -> std::string {
      // Test names may hold only letters, digits and underscores and must be unique, so 0 and '#'
      // get words of their own, while 'f' becomes Header_f.
      switch (info.param.flag) {
        case 0: return "NoHeaderLine";
        case '#': return "HeaderHash";
        default: return std::string("Header_") + info.param.flag;
      }
    });

struct AttrCase {
  AdapterKind adapter;
  std::uint8_t window;
  std::uint8_t title;
};

void PrintTo(const AttrCase& c, std::ostream* os) { *os << static_cast<int>(c.adapter); }

class HelpAttributes : public ::testing::TestWithParam<AttrCase> {};

TEST_P(HelpAttributes, WindowTitleAndShadow) {
  RunOptions options;
  options.platform.adapter = GetParam().adapter;
  HeadlessReader r(Document().Header('f', "Title").Lines(30).Text(), options);
  r.Keys("");  // the key loop shows the position
  // Both bars are captured before F1, so the comparisons at the end show that opening the help
  // left rows 1 and 25 as they were.
  const std::string titleRow = r.RowText(1);
  const std::string statusRow = r.RowText(25);
  r.Keys(kF1);
  const std::uint8_t window = GetParam().window, title = GetParam().title;
  for (int row = 3; row <= 22; ++row) {
    // Column 14 is shadow from row 4 on; column 65 keeps the page.
    EXPECT_EQ(r.CharAt(14, row) == static_cast<std::uint8_t>(kShade), row >= 4) << row;
    // The shadow is the window's shape moved one row down and one column left: the window covers
    // columns 15..64 and rows 3..22, the shadow columns 14..63 and rows 4..23. Row 3 of column 14
    // is therefore still page.
    if (row >= 4) {
      EXPECT_EQ(r.AttrAt(14, row), 0x70);
    }
    EXPECT_EQ(r.AttrAt(65, row), r.View().globals.normalAttr) << row;
    for (int col = 15; col <= 64; ++col) {
      // The ranges follow from the texts. "- Help -" is 8 characters from column 36, so it ends at
      // 43; the closing prompt is 30 characters from column 26, so it ends at 55.
      const bool isTitle =
          (row == 4 && col >= 36 && col <= 43) || (row == 22 && col >= 26 && col <= 55);
      // ASSERT stops at the first wrong cell; otherwise a wrong colour could report up to 20 * 50
      // = 1000 failures.
      ASSERT_EQ(r.AttrAt(col, row), isTitle ? title : window) << col << "," << row;
    }
  }
  EXPECT_EQ(r.RowText(23, 14, 63), std::string(50, kShade));
  for (int col = 14; col <= 63; ++col) EXPECT_EQ(r.AttrAt(col, 23), 0x70);
  // The cells on both sides of the bottom shadow must not be shaded, which pins its width to
  // exactly 50 columns.
  EXPECT_NE(r.CharAt(64, 23), static_cast<std::uint8_t>(kShade));
  EXPECT_NE(r.CharAt(13, 23), static_cast<std::uint8_t>(kShade));
  EXPECT_EQ(r.RowText(2, 1, 6), "line 1");
  EXPECT_EQ(r.RowText(1), titleRow);
  EXPECT_EQ(r.RowText(25), statusRow);
}

INSTANTIATE_TEST_SUITE_P(Adapters, HelpAttributes,
                         ::testing::Values(AttrCase{AdapterKind::Vga, 0x1F, 0x1E},
                                           AttrCase{AdapterKind::Cga, 0x1F, 0x1E},
                                           AttrCase{AdapterKind::Mono, 0x0F, 0x0E}),
                         [](const auto& info) -> std::string {
                           switch (info.param.adapter) {
                             case AdapterKind::Mono: return "Mono";
                             case AdapterKind::Cga: return "Cga";
                             case AdapterKind::Ega: return "Ega";
                             case AdapterKind::Vga: return "Vga";
                           }
                           return "Unknown";
                         });

TEST(Help, AnyKeyClosesItAndNoKeyTypedInItActs) {
  HeadlessReader r(Document().Lines(60).Text());
  // The second F1 closes the window and does not open it again. Rows 10 and 22 lay under the
  // window, so their page text shows that the page was drawn back.
  r.Keys(kF1 + kF1);
  EXPECT_EQ(r.RowTrimmed(10), "line 9");
  EXPECT_EQ(r.RowTrimmed(22), "line 21");
  // Keys typed ahead while the help is open are dropped with the one that closes it.
  r.Keys(kF1 + "x" + kPgDn + "f");
  EXPECT_EQ(r.RowTrimmed(2), "line 1");
  // The usual status text and the hidden cursor show that the f typed ahead opened no Find field.
  EXPECT_EQ(r.RowText(25, 1, 6), " More.");
  EXPECT_FALSE(r.Platform().Bios().CursorVisible());
  EXPECT_EQ(r.Platform().KeysLeft(), 0u);
}

TEST(Help, RedrawsThePageWithoutTheMatchHighlight) {
  HeadlessReader r(Document().Lines(60).Text());
  r.Keys("f" + std::string("line 40") + kEnter);
  // This must hold first: without a highlight on the match, the check for 0x1F after the help
  // closes would prove nothing.
  ASSERT_EQ(r.AttrAt(1, 12), 0x1A);
  const std::string row12 = r.RowText(12);
  r.Keys(kF1 + "q");
  EXPECT_EQ(r.RowText(12), row12);
  EXPECT_EQ(r.AttrAt(1, 12), 0x1F);
  EXPECT_EQ(r.RowTrimmed(2), "line 30");
  // The page fills rows 2 to 24, so the bottom line is the top line plus 22: 30 + 22 = 52.
  EXPECT_EQ(r.View().state.bottomLine, 52);
}

TEST(Help, OnTheLastPageRestoresTheBlankRows) {
  // The document has 30 lines and its link leads to the last one, so after the jump only row 2
  // holds text and the help window lies wholly over blank rows.
  HeadlessReader r(Document()
                       .Line("1\x0f"
                             "30")
                       .Lines(29)
                       .Text());
  r.Keys("1");
  ASSERT_EQ(r.RowTrimmed(2), "line 30");
  r.Keys(kF1 + " ");
  EXPECT_EQ(r.RowTrimmed(2), "line 30");
  for (int row = 3; row <= 24; ++row) {
    EXPECT_EQ(r.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(r.AttrAt(20, row), 0x1F) << row;
  }
  EXPECT_EQ(r.View().state.bottomLine, 52);
}

}  // namespace
}  // namespace dv::test
