// advert in a pseudo-terminal: what it leaves on the terminal, that it stays off the alternate
// screen, that typed keys stay unread for the next program, and that every end (normal, Ctrl-C,
// SIGTERM, SIGHUP, a failed write) gives the terminal back as it was.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "advert/advert.h"
#include "screen/cp437.h"
#include "tests/support/scratch_folder.h"
#include "tests/terminal/fresh_pty_settings.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

// ADVERT_FADE_MS shortens the pauses; the fades themselves are checked headless.
PtyOptions Fast(int fadeMs = 20, std::vector<std::string> env = {}) {
  PtyOptions options;
  options.env = std::move(env);
  options.env.push_back("ADVERT_FADE_MS=" + std::to_string(fadeMs));
  return options;
}

std::string Glyphs(std::string_view bytes, bool utf8) {
  std::string out;
  for (unsigned char b : bytes) {
    if (utf8) {
      AppendUtf8(out, Cp437ToUnicode(b));
    } else {
      out.push_back(Cp437ToAscii(b));
    }
  }
  return out;
}

// The settings of the terminal the program runs in (a master reports its slave's).
termios SettingsOf(const PtyTerminal& t) {
  termios now{};
  ::tcgetattr(t.MasterFd(), &now);
  return now;
}

void ExpectSettingsAsFresh(const PtyTerminal& t) {
  const termios fresh = FreshPtySettings();
  const termios now = SettingsOf(t);
  EXPECT_EQ(now.c_lflag, fresh.c_lflag);
  EXPECT_EQ(now.c_iflag, fresh.c_iflag);
  EXPECT_EQ(now.c_oflag, fresh.c_oflag);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.c_cc), NCCS),
            std::string(reinterpret_cast<const char*>(fresh.c_cc), NCCS));
}

// The last colour sequence the program sent resets the colours, and the cursor is shown.
void ExpectColoursResetAndCursorShown(const PtyTerminal& t) {
  const std::string& out = t.Output();
  std::size_t end = out.rfind('m');
  while (end != std::string::npos) {
    const std::size_t start = out.rfind("\x1b[", end);
    ASSERT_NE(start, std::string::npos);
    const std::string params = out.substr(start + 2, end - start - 2);
    if (params.find_first_not_of("0123456789;") == std::string::npos) {
      EXPECT_TRUE(params.empty() || params == "0") << "last colours: " << params;
      break;
    }
    end = end == 0 ? std::string::npos : out.rfind('m', end - 1);
  }
  ASSERT_NE(end, std::string::npos) << "no colour sequence at all";
  EXPECT_TRUE(t.CursorVisible());
}

// The colour parameters (30..49, 90..107) of every SGR sequence in the output, or empty.
std::string ColourParameters(const std::string& out) {
  std::string found;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
      ++end;
    if (end >= out.size() || out[end] != 'm') continue;
    std::string params = out.substr(at + 2, end - at - 2);
    for (std::size_t p = 0; p < params.size();) {
      std::size_t q = params.find(';', p);
      if (q == std::string::npos) q = params.size();
      const int n = q > p ? std::stoi(params.substr(p, q - p)) : 0;
      if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) found += std::to_string(n) + " ";
      p = q + 1;
    }
  }
  return found;
}

bool NoAlternateScreen(const PtyTerminal& t) {
  const std::string& out = t.Output();
  return !t.AltScreen() && out.find("\x1b[?1049h") == std::string::npos &&
         out.find("\x1b[?1047h") == std::string::npos && out.find("\x1b[?47h") == std::string::npos;
}

// The first logo frame has arrived.
bool LogoShown(const PtyTerminal& t) {
  return t.RowTrimmed(13) == Glyphs(kLogoLines[5], true);
}

TEST(AdvertTerminal, LeavesTheNoticeOnTheTerminalWithThePromptOnRow19) {
  PtyTerminal t("/bin/sh", {"-c", "\"$0\"; echo \"rc=$?\"", BinPath("advert")}, Fast());
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForRowText(19, "rc=0"));
  EXPECT_EQ(t.RowTrimmed(19), "rc=0");

  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(t.RowTrimmed(8 + line), Glyphs(kLogoLines[line], true)) << "row " << 8 + line;
  EXPECT_EQ(t.RowTrimmed(16), Glyphs(kLogoLines[8], true) + "     tHIS pHILE pASSED tHROUGH");
  EXPECT_EQ(t.RowTrimmed(17), Glyphs(kLogoLines[9], true) + "      a nOVAWAVE dISTRO sITE!");
  for (int row : {1, 7, 18}) EXPECT_EQ(t.RowTrimmed(row), "") << row;

  const std::uint32_t darkGrey = Xterm256Rgb(240), lightMagenta = Xterm256Rgb(207),
                      black = Xterm256Rgb(16);
  struct Span {
    int row, from, to;
    std::uint32_t fg;
  };
  const Span spans[] = {{16, 29, 53, darkGrey},      {17, 30, 30, darkGrey},
                        {17, 32, 39, lightMagenta},  {17, 41, 52, darkGrey},
                        {10, 24, 29, darkGrey},      {16, 23, 23, darkGrey}};
  for (const Span& s : spans)
    for (int c = s.from; c <= s.to; ++c) {
      const CellView cell = t.Cell(c, s.row);
      if (cell.text == " ") continue;
      EXPECT_EQ(cell.fg, s.fg) << "column " << c << " row " << s.row;
      EXPECT_EQ(cell.bg, black) << "column " << c << " row " << s.row;
      EXPECT_FALSE(cell.bgDefault);
    }
  EXPECT_TRUE(NoAlternateScreen(t));
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectColoursResetAndCursorShown(t);
  ExpectSettingsAsFresh(t);
}

// The terminal is cleared once; after that only what changes is sent: a repaint of the logo
// rows for each logo colour, a few cells for each notice colour.
TEST(AdvertTerminal, SendsOnlyWhatChanges) {
  PtyTerminal t(BinPath("advert"), {}, Fast(0));
  ASSERT_EQ(t.WaitExit(), 0);
  std::size_t clears = 0;
  for (auto at = t.Output().find("\x1b[2J"); at != std::string::npos;
       at = t.Output().find("\x1b[2J", at + 1))
    ++clears;
  EXPECT_EQ(clears, 1u);
  std::size_t logoBytes = 0;
  for (std::string_view line : kLogoLines) logoBytes += Glyphs(line, true).size();
  // Eleven logo colours, seven notice colours, each with colour and cursor sequences.
  EXPECT_LT(t.Output().size(), 11 * (logoBytes + 200) + 7 * 150) << t.Output().size();
}

// Keys typed before it starts and while it runs are neither read nor discarded.
TEST(AdvertTerminal, KeysTypedWhileItRunsReachTheNextProgram) {
  PtyTerminal t("/bin/sh",
                {"-c", "echo ready; sleep 0.5; \"$0\"; read x; echo \"got:$x\"", BinPath("advert")},
                Fast(150));
  ASSERT_TRUE(t.WaitForText("ready"));
  t.Send("hel");
  ASSERT_TRUE(t.WaitFor([&] { return LogoShown(t); }));
  EXPECT_EQ(SettingsOf(t).c_lflag & ECHO, 0u);
  t.Send("lo\r");
  ASSERT_TRUE(t.WaitForText("got:hello"));
  // Nothing echoed the keys while the logo was up.
  EXPECT_EQ(t.ScreenText().find("hello"), t.ScreenText().find("got:hello") + 4);
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectSettingsAsFresh(t);
}

// Ctrl-C ends it with "^C" and a line end, and discards nothing typed before it. The shell
// traps SIGINT so that it lives on to show what advert left.
TEST(AdvertTerminal, CtrlCEndsWith255AfterCaretCAndKeepsTypedKeys) {
  PtyTerminal t("/bin/sh",
                {"-c", "trap : INT; \"$0\"; echo \"rc=$?\"; read x; echo \"got:$x\"",
                 BinPath("advert")},
                Fast(2000));
  ASSERT_TRUE(t.WaitFor([&] { return LogoShown(t); }));
  t.Send("abc");
  t.Send("\x03");
  ASSERT_TRUE(t.WaitForRowText(20, "rc=255"));
  EXPECT_EQ(t.RowTrimmed(19), "^C");
  t.Send("\r");
  EXPECT_TRUE(t.WaitForText("got:abc")) << t.ScreenText();
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(NoAlternateScreen(t));
  ExpectColoursResetAndCursorShown(t);
  ExpectSettingsAsFresh(t);
}

TEST(AdvertTerminal, TermAndHangUpEndWith128PlusTheSignal) {
  for (int signo : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signo);
    PtyTerminal t(BinPath("advert"), {}, Fast(2000));
    ASSERT_TRUE(t.WaitFor([&] { return LogoShown(t); }));
    t.Signal(signo);
    EXPECT_EQ(t.WaitExit(), 128 + signo);
    // After a hang-up nothing more is written: the terminal is taken to be gone.
    if (signo != SIGHUP) ExpectColoursResetAndCursorShown(t);
    ExpectSettingsAsFresh(t);
  }
}

// Stopped by Ctrl-Z under a job-control shell, it gives the terminal back; continued by fg, it
// takes it again, repaints and runs to the end with every pause lasting its full time.
TEST(AdvertTerminal, StopAndContinue) {
  const auto start = std::chrono::steady_clock::now();
  const std::string script = "\"$0\"; echo \"job stopped\"; fg; echo \"job ended $?\"";
  PtyTerminal t("/bin/bash", {"--norc", "--noprofile", "-m", "-c", script, BinPath("advert")},
                Fast(100));
  ASSERT_TRUE(t.WaitFor([&] { return LogoShown(t); }));
  t.Send("\x1A");
  ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("job stopped") != std::string::npos; }));
  const std::size_t clears = t.Output().find("job stopped");
  ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("job ended 0") != std::string::npos; }));
  EXPECT_NE(t.Output().find("\x1b[2J", clears), std::string::npos);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(17 * 100));
  EXPECT_NE(t.ScreenText().find(Glyphs(kLogoLines[8], true) + "     tHIS pHILE pASSED tHROUGH"),
            std::string::npos);
  EXPECT_EQ(t.WaitExit(), 0);
}

// Where no shell could continue it (run straight on the terminal), Ctrl-Z does not leave it
// stopped for good: it runs to its end.
TEST(AdvertTerminal, CtrlZWithoutJobControlRunsToTheEnd) {
  PtyTerminal t(BinPath("advert"), {}, Fast(100));
  ASSERT_TRUE(t.WaitFor([&] { return LogoShown(t); }));
  t.Send("\x1A");
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowTrimmed(16), Glyphs(kLogoLines[8], true) + "     tHIS pHILE pASSED tHROUGH");
  ExpectSettingsAsFresh(t);
}

TEST(AdvertTerminal, AFailedWriteOfThePictureIsReported) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  PtyOptions options = Fast();
  options.stdoutFile = "/dev/full";
  PtyTerminal t(BinPath("advert"), {}, options);
  ASSERT_TRUE(t.WaitForText("advert: cannot write the picture: No space left on device"));
  EXPECT_EQ(t.WaitExit(), 28) << "the failed status";
}

// A reader that stops reading ends advert as the closed pipe's signal ends a filter: no message.
TEST(AdvertTerminal, AClosedPipeEndsItQuietly) {
  char pattern[] = "/tmp/dv_advert_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  // The reader closes its end first and says so; only then does advert start writing.
  const std::string script =
      "{ while [ ! -e \"$1\" ]; do sleep 0.05; done; \"$0\"; echo \"rc=$?\" >&2; } | "
      "{ exec 0<&-; : > \"$1\"; sleep 20; }";
  PtyTerminal t("/bin/sh", {"-c", script, BinPath("advert"), std::string(pattern) + "/closed"});
  ASSERT_TRUE(t.WaitForText("rc=141")) << t.ScreenText();
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(t.ScreenText().find("advert:"), std::string::npos) << t.ScreenText();
}

// Written to a file, the final picture is plain text, written at once without the fades.
TEST(AdvertTerminal, OutputThatIsNotATerminalGetsThePictureAsPlainText) {
  char pattern[] = "/tmp/dv_advert_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string file = std::string(pattern) + "/picture";
  PtyOptions options;  // the normal fade steps: nothing waits for them
  options.stdoutFile = file;
  options.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  {
    PtyTerminal t(BinPath("advert"), {}, options);
    ASSERT_EQ(t.WaitExit(15s), 0) << "far less than the 20 s of the fades";
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove_all(pattern);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no escape sequences";
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 17u);
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(rows[row - 1], "") << row;
  for (int row = 8; row <= 15; ++row) {
    std::string line(kLogoLines[row - 8]);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(rows[row - 1], Glyphs(line, true)) << row;
  }
  EXPECT_EQ(rows[15], Glyphs(kLogoLines[8], true) + "     tHIS pHILE pASSED tHROUGH");
  EXPECT_EQ(rows[16], Glyphs(kLogoLines[9], true) + "      a nOVAWAVE dISTRO sITE!");
}

// Colours and glyphs follow what the terminal can show.
TEST(AdvertTerminal, AnsiColoursAndAsciiGlyphsWhereTheTerminalHasNoMore) {
  struct Case {
    const char* term;
    const char* locale;
    bool utf8;
    std::uint32_t darkGrey, lightMagenta, black;
  };
  const Case cases[] = {
      // Eight colours: dark grey on black would vanish and takes light grey (bold) instead.
      {"xterm", "C.UTF-8", true, Xterm256Rgb(7), Xterm256Rgb(5), Xterm256Rgb(0)},
      {"xterm-256color", "C", false, Xterm256Rgb(240), Xterm256Rgb(207), Xterm256Rgb(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtyOptions options = Fast(20, {"COLORTERM=", std::string("LC_ALL=") + c.locale});
    options.term = c.term;
    PtyTerminal t(BinPath("advert"), {}, options);
    ASSERT_EQ(t.WaitExit(), 0);
    EXPECT_EQ(t.RowTrimmed(12), Glyphs(kLogoLines[4], c.utf8));
    EXPECT_EQ(t.Cell(29, 16).fg, c.darkGrey);
    EXPECT_EQ(t.Cell(32, 17).fg, c.lightMagenta);
    EXPECT_EQ(t.Cell(32, 17).bg, c.black);
    EXPECT_FALSE(t.Cell(32, 17).bgDefault);
  }
}

// Without colours (a terminal that has none, or NO_COLOR) the picture is in the terminal's own
// colours; a terminal that cannot place the cursor gets the final picture as plain text.
TEST(AdvertTerminal, FollowsTheTerminalsCapabilitiesAndNoColor) {
  struct Case {
    const char* name;
    const char* term;
    std::vector<std::string> env;
    bool escapes;
  };
  const Case cases[] = {
      {"no colours on vt100", "vt100", {}, true},
      {"NO_COLOR", "xterm-256color", {"NO_COLOR=1"}, true},
      {"plain text on dumb", "dumb", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options = Fast(0, c.env);
    options.term = c.term;
    PtyTerminal t("/bin/sh", {"-c", "\"$0\"; echo \"rc=$?\"", BinPath("advert")}, options);
    ASSERT_TRUE(t.WaitForText("rc=0"));
    const std::string& out = t.Output();
    EXPECT_EQ(ColourParameters(out), "");
    EXPECT_EQ(out.find('\x1b') != std::string::npos, c.escapes);
    EXPECT_TRUE(t.WaitForText("tHIS pHILE pASSED tHROUGH"));
    EXPECT_TRUE(t.WaitForText("a nOVAWAVE dISTRO sITE!"));
    EXPECT_TRUE(t.Cell(32, 17).fgDefault || !c.escapes);
  }
}

// On a terminal that cannot place the cursor the fades cannot be shown, so the final picture
// comes at once, as for a file, not after the twenty seconds of fades.
TEST(AdvertTerminal, ATerminalThatCannotPlaceTheCursorGetsTheFinalPictureAtOnce) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    PtyOptions options;  // the fades' own 1150 ms a step
    options.term = term;
    options.env = {"LC_ALL=C.UTF-8"};
    PtyTerminal t(BinPath("advert"), {}, options);
    ASSERT_TRUE(t.Started());
    // Well below the 12.65 s of the logo's eleven steps alone.
    EXPECT_EQ(t.WaitExit(std::chrono::milliseconds(8000)), 0);
    EXPECT_EQ(t.Output().find('\x1b'), std::string::npos);
    EXPECT_NE(t.Output().find("tHIS pHILE pASSED tHROUGH"), std::string::npos) << t.Output();
    EXPECT_NE(t.Output().find(Glyphs(kLogoLines[9], true)), std::string::npos) << t.Output();
  }
}

// A terminal smaller than the screen shows its top-left part, with nothing wrapped or scrolled.
TEST(AdvertTerminal, ASmallTerminalShowsTheTopLeftPart) {
  PtyOptions options = Fast();
  options.columns = 50;
  options.rows = 20;
  PtyTerminal t("/bin/sh", {"-c", "\"$0\"; echo \"rc=$?\"", BinPath("advert")}, options);
  ASSERT_TRUE(t.WaitForRowText(19, "rc=0"));
  EXPECT_EQ(t.RowTrimmed(17), Glyphs(kLogoLines[9], true) + "      a nOVAWAVE dISTRO sIT");
  EXPECT_EQ(t.RowTrimmed(8), "");  // line 1's dot lies beyond column 50
  EXPECT_EQ(t.RowTrimmed(18), "");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
