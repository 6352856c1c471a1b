// Console run-time services headless: windows, line insertion and deletion, console output,
// number conversion, command-line words, text channels and Ctrl-C at a key read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "screen/console.h"
#include "screen/numbers.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"
#include "tests/support/headless_console.h"
#include "tests/support/scratch_folder.h"

namespace dv {
namespace {

struct Headless : HeadlessConsole {
  using HeadlessConsole::HeadlessConsole;
  // Both column bounds are included and count from 1 on the whole screen, whatever window is set.
  std::string Text(int row, int from = 1, int to = 80) const {
    std::string out;
    for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(con.screen.At(c, row).ch));
    return out;
  }
  // Fills every row with its own letter ('A' on row 1 ...) in attribute 07.
  void FillRows() {
    // FastWrite ignores the window, the cursor and the current attribute, so the fill reaches all
    // 80 columns. Row 3 holds C, row 10 holds J and row 25 holds Y, which lets a test tell where a
    // moved row came from.
    for (int r = 1; r <= kScreenRows; ++r)
      FastWrite(con, 1, r, 0x07, std::string(80, static_cast<char>('A' + r - 1)));
  }
  char Row(int row) const { return static_cast<char>('A' + row - 1); }
};

TEST(Console, SetForegroundKeepsTheBackgroundAndClearsBlinking) {
  Headless h;
  // 0x9E is blinking, background 1, foreground 14. Setting foreground 3 keeps the 1 and drops bit
  // 7, giving 0x13.
  h.con.currentAttr = 0x9E;
  SetForeground(h.con, 3);
  EXPECT_EQ(h.con.currentAttr, 0x13);
  SetForeground(h.con, 0x1F);  // only the low four bits count
  EXPECT_EQ(h.con.currentAttr, 0x1F);
}

TEST(Console, StartUpAttributeDropsBit7) {
  HeadlessConfig config;
  // 0xCE without its top bit is 0x4E: the background falls from 12 to 4 and the foreground stays
  // 14.
  config.startUpAttr = 0xCE;
  Headless h(config);
  EXPECT_EQ(h.con.startUpAttr, 0x4E);
  EXPECT_EQ(h.con.currentAttr, 0x4E);
}

TEST(Console, CursorPositionsAreWindowRelativeAndOutsideOnesIgnored) {
  Headless h;
  SetTextWindow(h.con, 5, 3, 40, 10);  // 36 x 8
  EXPECT_EQ(ConsoleColumn(h.con), 1);
  EXPECT_EQ(ConsoleRow(h.con), 1);
  SetConsoleCursor(h.con, 36, 8);
  EXPECT_EQ(ConsoleColumn(h.con), 36);
  EXPECT_EQ(ConsoleRow(h.con), 8);
  // Each pair is one step outside a single edge of the 36 by 8 window. The cursor must stay where
  // it was rather than be moved to the nearest valid cell.
  for (auto [c, r] : {std::pair{37, 1}, {1, 9}, {0, 1}, {1, 0}}) {
    SetConsoleCursor(h.con, c, r);
    EXPECT_EQ(ConsoleColumn(h.con), 36) << c << "," << r;
    EXPECT_EQ(ConsoleRow(h.con), 8) << c << "," << r;
  }
  // The wait makes the headless platform record a frame. Window position 36, 8 becomes column 5 +
  // 36 - 1 = 40 and row 3 + 8 - 1 = 10.
  WaitMs(h.con, 1);  // the presented cursor is absolute
  EXPECT_EQ(h.platform.FramesAtWaits().back().cursorColumn, 40);
  EXPECT_EQ(h.platform.FramesAtWaits().back().cursorRow, 10);
}

class WindowEdit : public testing::Test {
 protected:
  // The screen is filled with attribute 07 before the window and attribute 1E are set, so a row
  // blanked by the tested call differs from the fill in both character and attribute.
  void SetUp() override {
    h.FillRows();
    SetTextWindow(h.con, 5, 3, 40, 10);
    h.con.currentAttr = 0x1E;
    SetConsoleCursor(h.con, 1, 2);  // screen row 4
  }
  // Columns outside the window and rows above and below it are as filled.
  void ExpectOutsideUntouched() {
    for (int r = 1; r <= kScreenRows; ++r) {
      const std::string row(80, h.Row(r));
      if (r < 3 || r > 10) {
        EXPECT_EQ(h.Text(r), row) << r;
      } else {
        EXPECT_EQ(h.Text(r, 1, 4), row.substr(0, 4)) << r;
        // The row is one repeated letter, so any 40 characters of it serve for columns 41 to 80.
        EXPECT_EQ(h.Text(r, 41, 80), row.substr(0, 40)) << r;
      }
    }
  }
  void ExpectBlankRow(int row) {
    EXPECT_EQ(h.Text(row, 5, 40), std::string(36, ' '));
    for (int c = 5; c <= 40; ++c) EXPECT_EQ(h.con.screen.At(c, row).attr, 0x1E) << c;
  }
  Headless h;
};

TEST_F(WindowEdit, OpenLineMovesTheCursorRowAndThoseBelowDown) {
  OpenLine(h.con);
  ExpectOutsideUntouched();
  EXPECT_EQ(h.Text(3, 5, 40), std::string(36, 'C'));
  ExpectBlankRow(4);
  // Row 5 now holds D and row 10 holds I; the J that was on the window's bottom row is pushed out
  // and lost.
  for (int r = 5; r <= 10; ++r) EXPECT_EQ(h.Text(r, 5, 40), std::string(36, h.Row(r - 1))) << r;
}

TEST_F(WindowEdit, CloseLineMovesTheRowsBelowUpAndBlanksTheBottom) {
  CloseLine(h.con);
  ExpectOutsideUntouched();
  EXPECT_EQ(h.Text(3, 5, 40), std::string(36, 'C'));
  // The D of the cursor row is lost, row 4 takes E and row 9 takes J, which frees row 10 for the
  // blank line.
  for (int r = 4; r <= 9; ++r) EXPECT_EQ(h.Text(r, 5, 40), std::string(36, h.Row(r + 1))) << r;
  ExpectBlankRow(10);
}

TEST_F(WindowEdit, ClearScreenBlanksOnlyTheWindow) {
  ClearScreen(h.con);
  ExpectOutsideUntouched();
  for (int r = 3; r <= 10; ++r) ExpectBlankRow(r);
  // Clearing also sends the cursor from window row 2 to the window's top left corner.
  EXPECT_EQ(ConsoleColumn(h.con), 1);
  EXPECT_EQ(ConsoleRow(h.con), 1);
}

TEST_F(WindowEdit, OutputWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  // Window position 35, 8 is screen column 39, row 10, so two characters fit before the bottom
  // right corner of the window.
  SetConsoleCursor(h.con, 35, 8);
  WriteText(h.con, h.con.standardOutput, "xyz");
  ExpectOutsideUntouched();
  // "xy" went on the bottom row, which then moved up by one; "z" starts the new bottom row.
  EXPECT_EQ(h.Text(9, 37, 40), "JJxy");
  EXPECT_EQ(h.Text(10, 5, 6), "z ");
  EXPECT_EQ(h.con.screen.At(5, 10).attr, 0x1E);
  // Row 3 held C; D has moved up into it from row 4.
  EXPECT_EQ(h.Text(3, 5, 40), std::string(36, 'D'));  // the top row scrolled away
  EXPECT_EQ(ConsoleColumn(h.con), 2);
  EXPECT_EQ(ConsoleRow(h.con), 8);
}

TEST(Console, BellRingsAndWritesNothing) {
  Headless h;
  h.FillRows();
  SetConsoleCursor(h.con, 10, 5);
  // A copy of the whole screen, so that a change to any cell, in character or attribute, is
  // noticed.
  const ScreenBuffer before = h.con.screen;
  WriteChar(h.con, h.con.standardOutput, 7);
  EXPECT_EQ(h.platform.Bells(), 1);
  EXPECT_TRUE(h.con.screen.cells == before.cells);
  EXPECT_EQ(ConsoleColumn(h.con), 10);
  EXPECT_EQ(ConsoleRow(h.con), 5);
}

TEST(Console, LineEndIsCarriageReturnAndLineFeed) {
  Headless h;
  SetConsoleCursor(h.con, 10, 5);
  WriteText(h.con, h.con.standardOutput, "ab");
  WriteLineEnd(h.con, h.con.standardOutput);
  WriteNumber(h.con, h.con.standardOutput, 42, 5);
  EXPECT_EQ(h.Text(5, 10, 11), "ab");
  // The number starts in column 1, so the line end did return the cursor. Padded to width 5 it
  // fills columns 1 to 5, and the blank in column 6 is where the cursor now stands.
  EXPECT_EQ(h.Text(6, 1, 6), "   42 ");
  EXPECT_EQ(ConsoleColumn(h.con), 6);
  EXPECT_EQ(ConsoleRow(h.con), 6);
}

TEST(Numbers, TextToNumber) {
  struct Case {
    const char* text;
    std::int32_t value;
    // Zero for success, otherwise the place of the first unusable character, counted from 1. Text
    // that ends too early gives one past its end, as "$" gives 2. The value is 0 in every failing
    // case.
    int position;
  };
  const Case cases[] = {
      {"42", 42, 0},
      {"   42", 42, 0},
      {"+7", 7, 0},
      {"-7", -7, 0},
      {"$ff", 255, 0},
      {"$FF", 255, 0},
      {"-$10", -16, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 0, 10},  // overflow: the digit that does not fit
      {"", 0, 1},
      {"  ", 0, 3},
      {"42 ", 0, 3},  // a trailing blank is unusable
      {"$", 0, 2},
      {"-", 0, 2},
      {"5x", 0, 2},
      {"$fg", 0, 3},
      {"1 2", 0, 2},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a conversion that forgets to store its position fails
    // the test.
    int position = -1;
    EXPECT_EQ(TextToNumber(c.text, position), c.value) << '"' << c.text << '"';
    EXPECT_EQ(position, c.position) << '"' << c.text << '"';
  }
}

TEST(Numbers, NumberToTextPadsToTheMinimumWidthOnly) {
  EXPECT_EQ(NumberToText(42, 5), "   42");
  EXPECT_EQ(NumberToText(-5, 3), " -5");
  EXPECT_EQ(NumberToText(12345, 3), "12345");
  EXPECT_EQ(NumberToText(0), "0");
  // Written as a subtraction because 2147483648 does not fit an int, so its negation could not be
  // written as an int literal.
  EXPECT_EQ(NumberToText(-2147483647 - 1), "-2147483648");
  // The width is capped as well: asking for 300 gives a text of the longest permitted length.
  EXPECT_EQ(NumberToText(1, 300).size(), kMaxString);
}

TEST(Console, UpperCharChangesOnlyLowerCaseAsciiLetters) {
  EXPECT_EQ(UpperChar('a'), 'A');
  EXPECT_EQ(UpperChar('z'), 'Z');
  // 'A', '@', '[', '`', '{', '1', and bytes outside ASCII
  for (int c : {0x41, 0x40, 0x5B, 0x60, 0x7B, 0x31, 0x00, 0x81, 0xE1, 0xFF})
    EXPECT_EQ(UpperChar(static_cast<std::uint8_t>(c)), c) << c;
}

TEST(Console, ArgumentsSplitAtCodes32AndBelow) {
  HeadlessPlatform platform;
  Console con(platform);
  // The words do not follow the argument boundaries: the tab and the code 1 split their arguments
  // in two, the blanks around c vanish and the empty argument yields nothing. Five arguments thus
  // give six words, and the program name is not counted.
  const char* argv[] = {"prog", "a\tb", " c ", "d\x01" "e", "", "f"};
  StartConsole(con, 6, argv);
  ASSERT_EQ(ArgumentCount(con), 6);
  const char* words[] = {"a", "b", "c", "d", "e", "f"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ArgumentText(con, i + 1), words[i]);
  // Word numbers start at 1; those outside the range, 0 included, give an empty text and not an
  // error.
  EXPECT_EQ(ArgumentText(con, 0), "");
  EXPECT_EQ(ArgumentText(con, 7), "");
}

TEST(Console, CtrlCAtAKeyReadWritesCaretCAndEndsWith255) {
  Headless h;
  SetConsoleCursor(h.con, 5, 3);
  // Code 3 is Ctrl-C. The x before it shows that the keys ahead of it are still delivered
  // normally.
  h.platform.AddKeys("x\x03");
  EXPECT_EQ(NextKey(h.con), 'x');
  try {
    NextKey(h.con);
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  // The echo appears at the cursor, and its line end then takes the cursor to column 1 of row 4.
  // The exception leaves the console usable, so both can be examined afterwards.
  EXPECT_EQ(h.Text(3, 5, 6), "^C");
  EXPECT_EQ(ConsoleColumn(h.con), 1);
  EXPECT_EQ(ConsoleRow(h.con), 4);
  EXPECT_EQ(h.platform.FinishTranscript(), "^C\r\n");
}

TEST(Console, ExtendedKeyIsZeroThenItsScanCode) {
  Headless h;
  // The length is given because the key begins with a zero byte, which would otherwise end the
  // string at once.
  h.platform.AddKeys(std::string("\0\x3B", 2) + "q");
  EXPECT_TRUE(KeyWaiting(h.con));
  EXPECT_EQ(NextKey(h.con), 0);
  // Half of the key has been read, and its scan code must count as waiting, or a caller that polls
  // first would miss it.
  EXPECT_TRUE(KeyWaiting(h.con));
  EXPECT_EQ(NextKey(h.con), 0x3B);
  EXPECT_EQ(NextKey(h.con), 'q');
  EXPECT_FALSE(KeyWaiting(h.con));
}

class Channels : public testing::Test {
 protected:
  std::string Read(const std::string& name) const { return test::ReadFile(scratch.Path(name)); }
  HeadlessConfig Config(std::string printer = "") const {
    HeadlessConfig config;
    config.fileRoot = folder;
    config.printer = std::move(printer);
    return config;
  }
  // Must stay above folder, which is initialised from it: members are built in the order they are
  // declared.
  test::ScratchFolder scratch;
  const std::string folder = scratch.Path();
};

TEST_F(Channels, CreateWriteAndCloseAFile) {
  Headless h(Config());
  TextChannel out;
  BindChannel(out, "OUT.TXT");
  CreateChannel(h.con, out);
  WriteText(h.con, out, "abc");
  WriteLineEnd(h.con, out);
  WriteNumber(h.con, out, 42, 4);
  // Code 0x1A, the DOS end-of-file mark, is written like any other character, and closing the
  // channel adds none of its own.
  WriteChar(h.con, out, 0x1A);
  CloseChannel(h.con, out);
  EXPECT_EQ(TakeIoStatus(h.con), 0);
  EXPECT_EQ(Read("OUT.TXT"), "abc\r\n  42\x1A");

  // Creating it again empties it; opening tests that it exists.
  CreateChannel(h.con, out);
  CloseChannel(h.con, out);
  EXPECT_EQ(TakeIoStatus(h.con), 0);
  EXPECT_EQ(Read("OUT.TXT"), "");
  OpenChannel(h.con, out);
  EXPECT_EQ(TakeIoStatus(h.con), 0);
}

TEST_F(Channels, AFailureIsPendingUntilTakenAndWritesDoNothingMeanwhile) {
  Headless h(Config());
  TextChannel missing;
  BindChannel(missing, "MISSING.TXT");
  // Nothing is thrown for a missing file; the failure is only noted in the console's status.
  OpenChannel(h.con, missing);
  EXPECT_NE(h.con.ioStatus, 0);

  TextChannel out;
  BindChannel(out, "OUT.TXT");
  CreateChannel(h.con, out);  // refused while the status is pending
  WriteText(h.con, h.con.standardOutput, "lost");
  EXPECT_EQ(h.Text(1, 1, 4), "    ");
  // The refused creation must not touch the disk either.
  EXPECT_FALSE(std::filesystem::exists(folder + "/OUT.TXT"));

  // Taking the status also clears it, so the second call gives 0 and output works again.
  EXPECT_NE(TakeIoStatus(h.con), 0);
  EXPECT_EQ(TakeIoStatus(h.con), 0);
  WriteText(h.con, h.con.standardOutput, "kept");
  EXPECT_EQ(h.Text(1, 1, 4), "kept");
}

TEST_F(Channels, AWriteToAFullDeviceLeavesAStatus) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // The configured printer path is what the name LPT1 leads to. On Linux this device accepts an
  // open but refuses writes as if the disk were full.
  Headless h(Config("/dev/full"));
  TextChannel printer;
  BindChannel(printer, "LPT1");
  CreateChannel(h.con, printer);
  ASSERT_EQ(h.con.ioStatus, 0);
  WriteText(h.con, printer, "page");
  FlushChannel(h.con, printer);  // the bytes were held back until now
  EXPECT_EQ(TakeIoStatus(h.con), ENOSPC);
  CloseChannel(h.con, printer);
  // The failure was already reported by the flush, and closing must not report it a second time.
  EXPECT_EQ(TakeIoStatus(h.con), 0);
}

TEST_F(Channels, AWriteToAChannelThatIsNotOpenFails) {
  Headless h(Config());
  TextChannel out;
  // Binding only gives the channel its name; it takes CreateChannel or OpenChannel to make it
  // usable.
  BindChannel(out, "OUT.TXT");
  WriteText(h.con, out, "x");
  EXPECT_NE(TakeIoStatus(h.con), 0);
}

}  // namespace
}  // namespace dv
