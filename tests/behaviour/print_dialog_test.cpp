// The print dialog: its questions in order, the keys each one takes, Esc at every stage, the page
// length entries, the printer status test, and the file name with its existence test.
#include "printing/print_dialog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/behaviour/print_support.h"
#include "tests/support/case_names.h"

namespace dv::test {

namespace {

// Runs the dialog itself, so the screen can be read as it leaves row 25 for its caller.
void RunDialog(HeadlessReader& r, std::string_view keys) {
  // The keys are queued first because PrintDocument reads them itself. They start with the answer
  // to the first question: the "p" that opens the dialog in r.Keys is not needed here.
  r.Platform().AddKeys(keys);
  try {
    PrintDocument(r.Printing());
  } catch (const ProgramExit&) {
  }
}

// The flag is the first character of the header line and decides where the questions start: with
// 'f' the target is asked first, with 'p' the range.
struct PromptCase {
  const char* name;
  char flag;
  std::string keys;    // the run stops at the next key read
  std::string prompt;  // row 25 from column 1
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class Prompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(Prompts, EachAnswerLeadsToTheNextQuestion) {
  const PromptCase& c = GetParam();
  ScratchFolder f;
  HeadlessReader r(Document().Header(c.flag, "T").Lines(30).Text(), PrintOptions(f));
  r.Keys(c.keys);
  // Only as many columns as the prompt has are read, so its trailing blank is checked but nothing
  // after it.
  EXPECT_EQ(r.RowText(25, 1, static_cast<int>(c.prompt.size())), c.prompt);
  EXPECT_EQ(r.AttrAt(1, 25), 0x1E);
}

// Each key string is the path to one question. In "pw\rn", p opens the dialog, w takes the whole
// manuscript, Enter accepts 66 and n declines the pause, which leaves the printer codes question
// on row 25. Letters count in either case.
INSTANTIATE_TEST_SUITE_P(
    Dialog, Prompts,
    ::testing::Values(
        PromptCase{"TargetFirstWhenFilesAllowed", 'f', "p", "Send to <P>rinter or <F>ile ? "},
        PromptCase{"OtherKeysIgnoredAtTarget", 'f', "pxq\r" + kUp, "Send to <P>rinter or <F>ile ? "},
        PromptCase{"PrinterOnlyStartsWithRange", 'p', "p", "<S>creen only or <W>hole manuscript ? "},
        PromptCase{"PrinterChosen", 'f', "pp", "<S>creen only or <W>hole manuscript ? "},
        // Down arrow: 0 is never taken, its scan code 50h is the code of P.
        PromptCase{"DownArrowChoosesPrinter", 'f', "p" + kDown + "w", "Printing page length:  66"},
        PromptCase{"WholeAsksPageLength", 'p', "pW", "Printing page length:  66"},
        PromptCase{"ThenPause", 'p', "pw\r", "Pause after each page ? (Y/N) "},
        PromptCase{"ThenPrinterCodes", 'p', "pw\rn", "Send standard Epson printer codes ? (Y/N) "},
        PromptCase{"ScreenOnlyAsksOnlyCodes", 'p', "ps", "Send standard Epson printer codes ? (Y/N) "},
        // Del: scan code 53h, the code of S.
        PromptCase{"DelChoosesScreenOnly", 'p', "p" + kDel, "Send standard Epson printer codes ? (Y/N) "},
        PromptCase{"YesNoIgnoresEscAndOtherKeys", 'p', "pw\r\x1bq" + kDown,
                   "Pause after each page ? (Y/N) "},
        PromptCase{"FileAsksStyleBytes", 'f', "pfw", "Send special style characters to file ? (Y/N) "},
        PromptCase{"ThenFileName", 'f', "pFwY", "Send to file: OUTFILE"},
        PromptCase{"FileScreenOnlyToo", 'f', "pfsn", "Send to file: OUTFILE"}),
    [](const auto& info) { return std::string(info.param.name); });

class EscEnds : public ::testing::TestWithParam<std::string> {};

TEST_P(EscEnds, NothingIsOpenedOrWritten) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(30).Text(), PrintOptions(f));
  r.Keys(GetParam());
  // An empty folder shows that neither the printer file nor the output file is created before the
  // last answer.
  EXPECT_TRUE(std::filesystem::is_empty(f.Path()));
  EXPECT_TRUE(StatusBarShown(r));
  // An entry counts only after Enter: "ppw50" followed by Esc leaves 66 in force.
  EXPECT_EQ(r.View().state.pageLength, 66);
  EXPECT_EQ(r.Platform().Bells(), 0);
  EXPECT_TRUE(Flashes(r).empty());
}

// In the "pfw" case with two Esc keys the first meets a yes/no question, which ignores it; y then
// leads to the file name, where the second one ends the dialog.
INSTANTIATE_TEST_SUITE_P(Dialog, EscEnds,
                         ::testing::Values("p\x1b", "pp\x1b", "ppw\x1b", "ppw50\x1b",
                                           "ppw12\r\x1b", "pfw\x1b" "y\x1b", "pfwn\x1b",
                                           "pfwnname\x1b"),
                         [](const auto& info) { return ReadableName(info.param); });

struct PageLengthCase {
  const char* name;
  std::string entry;
  int accepted;       // 0: refused, the field comes back
  std::string shown;  // the field's text when it comes back
};

void PrintTo(const PageLengthCase& c, std::ostream* os) { *os << c.name; }

class PageLengthEntry : public ::testing::TestWithParam<PageLengthCase> {};

TEST_P(PageLengthEntry, AcceptsThirteenTo199) {
  const PageLengthCase& c = GetParam();
  ScratchFolder f;
  HeadlessReader r(Document().Header('p', "T").Lines(30).Text(), PrintOptions(f));
  r.Keys("pw" + c.entry);
  // Zero can stand for a refusal because no accepted length is below 13; any other value is also
  // the length expected.
  if (c.accepted != 0) {
    // The dialog is still waiting at the pause question here, so the new length is stored as soon
    // as it is accepted, not when the job starts.
    EXPECT_EQ(r.View().state.pageLength, c.accepted);
    EXPECT_EQ(r.RowText(25, 1, 30), "Pause after each page ? (Y/N) ");
  } else {
    EXPECT_EQ(r.View().state.pageLength, 66);
    // The prompt takes 23 columns and the field 5, which makes 28. A number out of range comes
    // back as typed, while an entry that is no number comes back as the length in force, 66.
    EXPECT_EQ(r.RowText(25, 1, 28), "Printing page length:  " + c.shown);
    EXPECT_EQ(r.AttrAt(24, 25), 0x1F);
  }
}

// The first character typed replaces the offered text, so "12" is 12 and not 6612; backspace edits
// it instead, and two of them empty the field. After a refusal typing replaces the text again:
// "300" and then "70" gives 70.
INSTANTIATE_TEST_SUITE_P(
    Dialog, PageLengthEntry,
    ::testing::Values(PageLengthCase{"Twelve", "12\r", 0, "12   "},
                      PageLengthCase{"TwoHundred", "200\r", 0, "200  "},
                      PageLengthCase{"ThreeHundred", "300\r", 0, "300  "},
                      PageLengthCase{"Negative", "-13\r", 0, "-13  "},
                      PageLengthCase{"NotANumber", "abc\r", 0, "66   "},
                      PageLengthCase{"Empty", "\b\b\r", 0, "66   "},
                      PageLengthCase{"TrailingBlank", "50 \r", 0, "66   "},
                      PageLengthCase{"Thirteen", "13\r", 13, ""},
                      PageLengthCase{"OneNinetyNine", "199\r", 199, ""},
                      PageLengthCase{"Offered", "\r", 66, ""},
                      PageLengthCase{"Hexadecimal", "$20\r", 32, ""},
                      PageLengthCase{"LeadingBlanks", "  50\r", 50, ""},
                      PageLengthCase{"AfterARefusal", "300\r" "70\r", 70, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dialog, EscAfterARefusedEntryKeepsThePageLengthInForce) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('p', "T").Lines(10).Text(), PrintOptions(f));
  r.Keys("pw40\rny");
  ASSERT_EQ(r.View().state.pageLength, 40);
  // Removes the first job's output, so that a file found after the Esc could only come from the
  // cancelled dialog.
  std::filesystem::remove(f.Path("printer.out"));
  r.Keys("pw12\r\x1b");
  EXPECT_EQ(r.View().state.pageLength, 40);
  EXPECT_FALSE(FileExists(f.Path("printer.out")));
  // The n declines the printer codes, yet the page length command is still expected at the start
  // of the output.
  r.Keys("psn");  // Screen only sends the stored length
  EXPECT_EQ(ReadFile(f.Path("printer.out")),
            PageLengthCommand(40) + PageHeader(1) + PrintedLines(1, 10) + LineEnds(50));
}

TEST(Dialog, PrinterNotReadyIsToldRightAfterTheRangeQuestion) {
  for (const std::string range : {"w", "s"}) {
    ScratchFolder f;
    RunOptions none = PrintOptions(f);
    none.platform.printer.clear();
    HeadlessReader n(Document().Header('f', "T").Lines(30).Text(), none);
    // The Enter shows that no question follows the range. Had the status test come later, w and
    // Enter would leave the pause question on row 25, and s would leave the codes question, which
    // ignores Enter; the status bar check would then fail.
    n.Keys("pp" + range + "\r");
    EXPECT_EQ(n.Platform().Bells(), 1);
    EXPECT_EQ(Flashes(n), std::vector<std::string>{"   PRINTER NOT READY    "});
    EXPECT_TRUE(StatusBarShown(n));
    EXPECT_EQ(n.View().state.pageLength, 66);
    EXPECT_TRUE(std::filesystem::is_empty(f.Path()));
  }
}

// PrinterReady reads the BIOS status byte of LPT1: ready when not busy and selected, with
// neither paper out nor an I/O error; acknowledge, time-out and the reserved bits do not count.
TEST(Dialog, PrinterReadyTestsTheStatusBitsB8) {
  struct StatusCase {
    std::uint8_t status;
    bool ready;
  };
  // The test amounts to (status & 0xB8) == 0x90. For example 0xD7 & 0xB8 is 0x90, ready; 0xB0
  // keeps the paper-out bit and 0x98 the error bit, so both are refused.
  const StatusCase cases[] = {{0x90, true},  {0xD0, true},  {0x91, true},  {0x96, true},
                              {0xD7, true},  {0x10, false}, {0x80, false}, {0xB0, false},
                              {0x98, false}, {0x08, false}, {0xF8, false}, {0x00, false}};
  for (const StatusCase& c : cases) {
    PcBios bios(AdapterKind::Vga, [&] { return c.status; });
    // A platform whose BIOS answers with the status byte of the case.
    struct StatusPlatform : HeadlessPlatform {
      explicit StatusPlatform(PcBios& b) : bios(b) {}
      PcBios& Bios() override { return bios; }
      // Holds a reference only, so the PcBios object is declared before the platform and outlives
      // it in each round of the loop.
      PcBios& bios;
    } statusPlatform(bios);
    Console con(statusPlatform);
    EXPECT_EQ(PrinterReady(con), c.ready) << "status " << int(c.status);
  }
}

TEST(Dialog, BannerStaysUntilTheCallerRedraws) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(30).Text(), PrintOptions(f));
  RunDialog(r, "psy");
  EXPECT_EQ(r.RowText(25, 1, 34), "  PRINTING (press Esc to cancel)  ");
  EXPECT_EQ(r.AttrAt(1, 25), 0x1E);
  RunDialog(r, "fsnout.txt\r");
  EXPECT_EQ(r.RowText(25, 1, 18), "  SENDING TO FILE ");
  // A file gets the 23 lines on the screen alone, without the page length command, page header or
  // closing line ends of a printer job.
  EXPECT_EQ(ReadFile(f.Path("out.txt")), PrintedLines(1, 23));
}

TEST(Dialog, FileNameOffersOutfileEveryTime) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(3).Text(), PrintOptions(f));
  r.Keys("pfwnfirst.txt\r");
  ASSERT_EQ(ReadFile(f.Path("first.txt")), PrintedLines(1, 3));
  r.Keys("pfwn\r");  // the offered name, taken as it is
  EXPECT_EQ(ReadFile(f.Path("OUTFILE")), PrintedLines(1, 3));
  r.Keys("pfwn");
  // The name typed for the first job is not remembered: the third dialog offers OUTFILE again.
  EXPECT_EQ(r.RowTrimmed(25).substr(0, 21), "Send to file: OUTFILE");
}

TEST(Dialog, ExistingFileGetsTheOverwriteQuestion) {
  ScratchFolder f;
  WriteFile(f.Path("old.txt"), "keep");
  const std::string doc = Document().Header('f', "T").Lines(3).Text();
  {
    HeadlessReader r(doc, PrintOptions(f));
    r.Keys("pfwnold.txt\r");  // the run stops at the question
    EXPECT_EQ(r.RowText(25, 1, 40), "File already exists.  Overwrite ? (Y/N) ");
    EXPECT_EQ(r.AttrAt(1, 25), 0x1E);
  }
  {
    HeadlessReader r(doc, PrintOptions(f));
    // N ends the dialog without going back to the file name, which is why the next key string
    // starts again with p.
    r.Keys("pfwnold.txt\rN");
    EXPECT_EQ(ReadFile(f.Path("old.txt")), "keep");
    EXPECT_TRUE(StatusBarShown(r));
    r.Keys("pfwnold.txt\ry");
    // The whole content is compared, so the old "keep" must be gone: the file is replaced, not
    // added to.
    EXPECT_EQ(ReadFile(f.Path("old.txt")), PrintedLines(1, 3));
  }
}

TEST(Dialog, UnreadableExistingFileIsNotEmptiedWithoutTheQuestion) {
  // Root can read the file whatever its mode, so the case this test needs cannot be set up.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop reads for root";
  ScratchFolder f;
  WriteFile(f.Path("locked.txt"), "keep");
  ::chmod(f.Path("locked.txt").c_str(), 0);
  HeadlessReader r(Document().Header('f', "T").Lines(3).Text(), PrintOptions(f));
  r.Keys("pfwnlocked.txt\r");
  // The question must come up although the file cannot be opened for reading, so a failed open
  // must not be taken for a missing file.
  EXPECT_EQ(r.RowText(25, 1, 40), "File already exists.  Overwrite ? (Y/N) ");
  ::chmod(f.Path("locked.txt").c_str(), 0600);
  // Reading works again because the mode was just set back to 0600.
  EXPECT_EQ(ReadFile(f.Path("locked.txt")), "keep");
}

struct RefusedNameCase {
  const char* name;
  std::string keys;  // after "pfwn"
};

void PrintTo(const RefusedNameCase& c, std::ostream* os) { *os << c.name; }

class RefusedName : public ::testing::TestWithParam<RefusedNameCase> {};

// Names that cannot be created flash "File not found" without a bell, and nothing is written.
TEST_P(RefusedName, FlashesFileNotFound) {
  ScratchFolder f;
  ::mkfifo(f.Path("pipe").c_str(), 0600);
  HeadlessReader r(Document().Header('f', "T").Lines(3).Text(), PrintOptions(f));
  r.Keys("pfwn" + GetParam().keys);
  EXPECT_EQ(Flashes(r), std::vector<std::string>{"File not found "});
  EXPECT_EQ(r.Platform().Bells(), 0);
  EXPECT_TRUE(StatusBarShown(r));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(f.Path()))
    names.push_back(e.path().filename().string());
  // The FIFO is the only entry left, so no refused name created a file, and the FIFO itself was
  // not removed.
  EXPECT_EQ(names, std::vector<std::string>{"pipe"});
}

// Seven backspaces delete all of OUTFILE, leaving an empty name. The folder "." exists too, so
// like the FIFO it needs the y before it is refused.
INSTANTIATE_TEST_SUITE_P(
    Dialog, RefusedName,
    ::testing::Values(RefusedNameCase{"MissingFolder", "nodir/x.txt\r"},
                      RefusedNameCase{"EmptyName", Repeat("\b", 7) + "\r"},
                      // A FIFO exists, so it is asked about; then it is refused, not waited on.
                      RefusedNameCase{"Fifo", "pipe\ry"},
                      RefusedNameCase{"Folder", ".\ry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dialog, TypedNameIsUsedAsItStands) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(2).Text(), PrintOptions(f));
  r.Keys("pfwn$HOME*.txt\r");
  // The dollar sign and the star end up in the file's name: neither variables nor wildcards are
  // expanded.
  EXPECT_EQ(ReadFile(f.Path("$HOME*.txt")), PrintedLines(1, 2));
}

}  // namespace
}  // namespace dv::test
