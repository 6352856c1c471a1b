// docview in a pseudo-terminal prints to the printer destination that DOCVIEW_PRINTER names and
// exports to a file in its working folder, answering the dialog's questions through the keyboard.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

std::string LineEnds(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

std::string PageHeader(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + LineEnds(6);
}

// Body line k of the document as it is stored, and as a file or the printer gets it.
std::string StoredLine(int k) {
  if (k == 3) return "bold \x06word\x05 and\ttab";
  if (k == 4) return "see 1\x0f" "50 there";
  return "Line " + std::to_string(k);
}
std::string FileLine(int k) {
  if (k == 3) return "bold \x06word\x05 and        tab\r\n";
  if (k == 4) return "see 1 there\r\n";
  return "Line " + std::to_string(k) + "\r\n";
}
std::string PrinterLine(int k) {
  if (k == 3) return "bold \x1b" "Eword\x1b" "F and        tab\r\n";
  return FileLine(k);
}

constexpr int kLines = 60;

class PrintTerminal : public StampedDocviewTest {
 protected:
  void SetUp() override {
    StampedDocviewTest::SetUp();
    std::string doc = "fPrinting through a terminal\r";
    for (int k = 1; k <= kLines; ++k) doc += StoredLine(k) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }

  PtyOptions Options() const {
    PtyOptions o;
    o.env = {"DOCVIEW_ADAPTER=vga", "DOCVIEW_PRINTER=" + dir_ + "/printer.out"};
    o.workdir = dir_;
    return o;
  }

  // Waits for the question on row 25, then answers it.
  static void Answer(PtyTerminal& t, std::string_view question, std::string_view keys) {
    ASSERT_TRUE(t.WaitForRowText(25, question)) << t.ScreenText();
    t.Send(keys);
  }

  // The key summary is whole again on row 25: the dialog and its job are over.
  static void WaitForStatusBar(PtyTerminal& t) {
    ASSERT_TRUE(t.WaitForRowText(25, "<P>rint, <F>ind, <R>epeat, F1: Help,")) << t.ScreenText();
  }
};

TEST_F(PrintTerminal, WholeDocumentToThePrinterDestination) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 23"; })) << t.ScreenText();
  t.Send("p");
  Answer(t, "Send to <P>rinter or <F>ile ? ", "p");
  Answer(t, "<S>creen only or <W>hole manuscript ? ", "w");
  Answer(t, "Printing page length:  66", "\r");
  Answer(t, "Pause after each page ? (Y/N) ", "n");
  Answer(t, "Send standard Epson printer codes ? (Y/N) ", "y");
  WaitForStatusBar(t);

  std::string expected = std::string("\x1b" "C") + static_cast<char>(66) + PageHeader(1);
  for (int k = 1; k <= 54; ++k) expected += PrinterLine(k);
  expected += "\f" + PageHeader(2);
  for (int k = 55; k <= kLines; ++k) expected += PrinterLine(k);
  expected += LineEnds(60 - (kLines - 54));
  EXPECT_EQ(ReadFile(dir_ + "/printer.out"), expected);

  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(PrintTerminal, ExportToAFileThenRefuseToOverwriteIt) {
  PtyTerminal t(program_, {}, Options());
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 23"; })) << t.ScreenText();
  t.Send("p");
  Answer(t, "Send to <P>rinter or <F>ile ? ", "f");
  Answer(t, "<S>creen only or <W>hole manuscript ? ", "w");
  Answer(t, "Send special style characters to file ? (Y/N) ", "y");
  Answer(t, "Send to file: OUTFILE", "export.txt\r");
  WaitForStatusBar(t);
  std::string expected;
  for (int k = 1; k <= kLines; ++k) expected += FileLine(k);
  EXPECT_EQ(ReadFile(dir_ + "/export.txt"), expected);

  // The same name again: the question, and N leaves the file as it was.
  t.Send("p");
  Answer(t, "Send to <P>rinter or <F>ile ? ", "f");
  Answer(t, "<S>creen only or <W>hole manuscript ? ", "s");
  Answer(t, "Send special style characters to file ? (Y/N) ", "n");
  Answer(t, "Send to file: OUTFILE", "export.txt\r");
  Answer(t, "File already exists.  Overwrite ? (Y/N) ", "n");
  WaitForStatusBar(t);
  EXPECT_EQ(ReadFile(dir_ + "/export.txt"), expected);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/printer.out"));

  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(PrintTerminal, PrinterCommandThatFailsIsNotReadyAndTheReaderGoesOn) {
  PtyOptions o = Options();
  o.env[1] = "DOCVIEW_PRINTER=|cat > /dev/null; exit 3";
  PtyTerminal t(program_, {}, o);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 23"; })) << t.ScreenText();
  t.Send("p");
  Answer(t, "Send to <P>rinter or <F>ile ? ", "p");
  Answer(t, "<S>creen only or <W>hole manuscript ? ", "s");
  Answer(t, "Send standard Epson printer codes ? (Y/N) ", "n");
  ASSERT_TRUE(t.WaitForRowText(25, "   PRINTER NOT READY    ")) << t.ScreenText();
  EXPECT_GE(t.Bells(), 1);
  WaitForStatusBar(t);
  t.Send("\x1b[B");  // Down: the reader still answers keys
  ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 24"; })) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
