// The output engine on the printer: pages, headers, form feeds and the closing line ends; the
// Epson codes; markers and tabs on both targets; the pause between pages; Esc during a job.
// Every check compares the whole byte stream the printer or the file received.
#include <gtest/gtest.h>

#include "tests/behaviour/print_support.h"

namespace dv::test {
namespace {

// P on a printer-only document, Whole, the page length keys, no pause, Epson codes on.
std::string WholePrint(const std::string& pageLengthKeys) { return "pw" + pageLengthKeys + "ny"; }

struct PagesCase {
  const char* name;
  int lines;
  std::string keys;
  std::string expected;
};

void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class Pages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(Pages, PrinterGetsHeadersPagesAndClosingLineEnds) {
  const PagesCase& c = GetParam();
  ScratchFolder f;
  HeadlessReader r(Document().Header('p', "Manual").Lines(c.lines).Text(), PrintOptions(f));
  r.Keys(c.keys);
  EXPECT_EQ(ReadFile(f.Path("printer.out")), c.expected);
  EXPECT_EQ(r.Platform().Bells(), 0);
  EXPECT_TRUE(StatusBarShown(r));
}

INSTANTIATE_TEST_SUITE_P(
    Print, Pages,
    ::testing::Values(
        // 54 lines fill page 1; page 2 holds 46 and is filled to 60 lines with 14 line ends.
        PagesCase{"HundredLinesAt66", 100, WholePrint("\r"),
                  PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 54) + "\f" +
                      PageHeader(2) + PrintedLines(55, 100) + LineEnds(14)},
        // A range that ends with the last line of a full page gets no form feed, no empty page.
        PagesCase{"ExactlyOnePage", 54, WholePrint("\r"),
                  PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 54) + LineEnds(6)},
        PagesCase{"PageLength13", 3, WholePrint("13\r"),
                  PageLengthCommand(13) + PageHeader(1) + PrintedLines(1, 1) + "\f" +
                      PageHeader(2) + PrintedLines(2, 2) + "\f" + PageHeader(3) +
                      PrintedLines(3, 3) + LineEnds(59)},
        // The closing line ends fill to 60 lines whatever the page length.
        PagesCase{"PageLength72", 10, WholePrint("72\r"),
                  PageLengthCommand(72) + PageHeader(1) + PrintedLines(1, 10) + LineEnds(50)},
        PagesCase{"EmptyRange", 0, WholePrint("\r"),
                  PageLengthCommand(66) + PageHeader(1) + LineEnds(60)},
        // Screen only takes the 23 lines on rows 2 .. 24 with their line ends.
        PagesCase{"ScreenOnlyFirstPage", 100, "psy",
                  PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 23) + LineEnds(37)},
        // After End the screen shows lines 78 .. 100, the last line of the document.
        PagesCase{"ScreenOnlyLastPage", 100, kEnd + "psy",
                  PageLengthCommand(66) + PageHeader(1) + PrintedLines(78, 100) + LineEnds(37)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Print, ScreenOnlyAfterAJumpPastTheEndRunsToTheLastLine) {
  ScratchFolder f;
  // Line 1 links to line 95; following it leaves lines 95 .. 100 and 17 blank rows.
  HeadlessReader r(Document().Header('p', "T").Line("go 1\x0f" "95").Lines(99).Text(),
                   PrintOptions(f));
  r.Keys("1");
  ASSERT_EQ(r.View().state.bottomLine, 117);
  r.Keys("psn");
  std::string lines;
  for (int k = 95; k <= 100; ++k) lines += "line " + std::to_string(k) + "\r\n";
  EXPECT_EQ(ReadFile(f.Path("printer.out")),
            PageLengthCommand(66) + PageHeader(1) + lines + LineEnds(54));
}

const std::string kStyled = "a\x03u\x04\x06" "b\x05\x10i\x11\tz";

struct TranslationCase {
  const char* name;
  std::string line;
  std::string keys;      // P and the answers, for a document with the "f" flag
  std::string expected;  // what the body line becomes
  bool printer;
};

void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }

class Translation : public ::testing::TestWithParam<TranslationCase> {};

// One body line sent to the printer (Screen only: no page length question) or to a file.
TEST_P(Translation, EachByteBecomesItsOutput) {
  const TranslationCase& c = GetParam();
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Line(c.line).Text(), PrintOptions(f));
  r.Keys(c.keys);
  if (c.printer) {
    EXPECT_EQ(ReadFile(f.Path("printer.out")),
              PageLengthCommand(66) + PageHeader(1) + c.expected + LineEnds(59));
  } else {
    EXPECT_EQ(ReadFile(f.Path("out.txt")), c.expected);
  }
}

const std::string kToPrinterCodesOn = "pps" "y";
const std::string kToPrinterCodesOff = "pps" "n";
const std::string kToFileStyleOn = "pfw" "y" "out.txt\r";
const std::string kToFileStyleOff = "pfw" "n" "out.txt\r";
// A marker, a style code between a marker and its digits, two markers side by side, a marker
// right before the line end; a digit without a marker stays.
const std::string kMarkers = "go 1\x0f" "123x \x0f\x03" "45y\x0f" "12\x0f" "34z 7\x0f";

INSTANTIATE_TEST_SUITE_P(
    Print, Translation,
    ::testing::Values(
        TranslationCase{"EpsonCodes", kStyled, kToPrinterCodesOn,
                        "a\x1b-\x01u\x1b-" + std::string(1, '\0') + "\x1b" "Eb\x1b" "F\x1b" "4i\x1b"
                        "5        z\r\n",
                        true},
        TranslationCase{"NoPrinterCodes", kStyled, kToPrinterCodesOff, "aubi        z\r\n", true},
        TranslationCase{"FileWithStyleBytes", kStyled, kToFileStyleOn,
                        "a\x03u\x04\x06" "b\x05\x10i\x11        z\r\n", false},
        TranslationCase{"FileWithoutStyleBytes", kStyled, kToFileStyleOff, "aubi        z\r\n",
                        false},
        TranslationCase{"TabInAWordOnPrinter", "ab\tcd", kToPrinterCodesOn, "ab        cd\r\n",
                        true},
        TranslationCase{"TabInAWordInFile", "ab\tcd", kToFileStyleOn, "ab        cd\r\n", false},
        TranslationCase{"MarkersOnPrinter", kMarkers, kToPrinterCodesOn,
                        "go 1x \x1b-\x01yz 7\r\n", true},
        TranslationCase{"MarkersInFile", kMarkers, kToFileStyleOn, "go 1x \x03yz 7\r\n", false},
        TranslationCase{"OtherControlBytesPass", "\x01\x0a\x0c\x1b\xff", kToFileStyleOn,
                        "\x01\x0a\x0c\x1b\xff\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The job reads one waiting key per document byte before it sends the byte; keys other than Esc
// are dropped. So n such keys and an Esc stop the job after n bytes.
std::string KeysForBytes(int n) { return std::string(static_cast<std::size_t>(n), 'x'); }

TEST(Print, EscDuringAPrinterJobStopsBeforeTheNextByte) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('p', "T").Lines(100).Text(), PrintOptions(f));
  const int bytes = LineBytes(1, 2) + 3;  // two lines and "lin"
  r.Keys(WholePrint("\r") + KeysForBytes(bytes) + kEsc);
  EXPECT_EQ(ReadFile(f.Path("printer.out")),
            PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 2) + "lin");
  EXPECT_TRUE(StatusBarShown(r));
  EXPECT_EQ(r.View().state.bottomLine, 23);  // the Esc ended the job, not the reader
  EXPECT_FALSE(r.Ended());
}

TEST(Print, EscDuringAFileJobLeavesTheBytesSoFar) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(100).Text(), PrintOptions(f));
  r.Keys(kToFileStyleOn + KeysForBytes(LineBytes(1, 5)) + kEsc);
  EXPECT_EQ(ReadFile(f.Path("out.txt")), PrintedLines(1, 5));
  EXPECT_TRUE(StatusBarShown(r));
  EXPECT_FALSE(r.Ended());
  EXPECT_FALSE(r.Print().printOutput.stream) << "the file is closed";
}

// Keys that carry a 60-line Whole print with pauses to the end of page 1: the cancel check of
// the step after the 54th line reads one more key before the break.
std::string ToFirstPause() { return "pw\r" "y" "y" + KeysForBytes(LineBytes(1, 54) + 1); }

TEST(Print, PauseIsAskedAfterTheFormFeedAndBeforeTheNextHeader) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('p', "T").Lines(60).Text(), PrintOptions(f));
  r.Keys(ToFirstPause() + kEsc + "q");  // the run stops at the question: Esc and q do nothing
  EXPECT_EQ(r.RowText(25, 1, 32), "Continue with next page ? (Y/N) ");
  EXPECT_EQ(r.AttrAt(1, 25), 0x1E);
  EXPECT_EQ(ReadFile(f.Path("printer.out")),
            PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 54) + "\f");
}

TEST(Print, YesAfterAPauseGoesOnAndNoEndsAfterTheFormFeed) {
  const std::string page1 = PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 54) + "\f";
  {
    ScratchFolder f;
    HeadlessReader r(Document().Header('p', "T").Lines(60).Text(), PrintOptions(f));
    r.Keys(ToFirstPause() + kEsc + "y");
    EXPECT_EQ(ReadFile(f.Path("printer.out")),
              page1 + PageHeader(2) + PrintedLines(55, 60) + LineEnds(54));
  }
  {
    ScratchFolder f;
    HeadlessReader r(Document().Header('p', "T").Lines(60).Text(), PrintOptions(f));
    r.Keys(ToFirstPause() + "n");
    EXPECT_EQ(ReadFile(f.Path("printer.out")), page1);
    EXPECT_TRUE(StatusBarShown(r));
  }
}

}  // namespace
}  // namespace dv::test
