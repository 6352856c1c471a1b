// The terminal platform in a pseudo-terminal, through screen_probe: glyphs, colours, the
// cursor, keys as the terminal sends them, Esc timing, resizing, suspending, signals, and the
// terminal given back at every end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "screen/cp437.h"
#include "screen/pc_palette.h"
#include "platform/terminal/terminal_text.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

PtyOptions WithEnv(const std::string& entry) {
  PtyOptions o;
  o.env.push_back(entry);
  return o;
}

PtyOptions WithTerm(const std::string& term) {
  PtyOptions o;
  o.term = term;
  return o;
}

std::uint32_t Rgb256(int pc) { return Xterm256Rgb(kPcPalette[pc].xterm256); }
std::uint32_t RgbAnsi(int ansi) { return Xterm256Rgb(ansi); }

// The probe's colour grid: an 'X' with background bg and foreground fg.
int GridColumn(int fg) { return 1 + 2 * fg; }
int GridRow(int bg) { return 6 + bg; }

class Probe {
 public:
  explicit Probe(const std::vector<std::string>& args = {}, PtyOptions options = {})
      : term_(BinPath("screen_probe"), args, std::move(options)) {}

  // Waits for the first frame, to its end: the frame goes out in parts, and row 25 may show
  // before the rest of it (the cursor's visibility comes last) has been read.
  bool Started() {
    if (!term_.Started() || !term_.WaitForRowText(25, "keys 0:")) return false;
    term_.WaitQuiet(std::chrono::milliseconds(100));
    return true;
  }
  // Sends the bytes of one key and waits for the probe to echo it as `echo`. Returns the echo
  // shown, so that a wrong key shows what came instead.
  std::string Key(const std::string& bytes, const std::string& echo) {
    term_.Send(bytes);
    return Echo(++keys_, echo);
  }
  // Waits until the probe has read `count` keys and the last of them show as `tail` (keys
  // separated by blanks). The row may be caught half redrawn, so it is watched until it matches
  // or a short while after the count has appeared. Returns the last keys shown.
  std::string Echo(int count, const std::string& tail) {
    keys_ = count;
    const std::string label = "keys " + std::to_string(count) + ":";
    if (!term_.WaitForRowText(25, label)) return "(key " + std::to_string(count) + " not read)";
    const int n = 1 + static_cast<int>(std::count(tail.begin(), tail.end(), ' '));
    term_.WaitFor([&] { return LastTokens(n) == tail; }, std::chrono::seconds(3));
    return LastTokens(n);
  }
  std::string LastTokens(int n) const {
    std::string row = term_.RowTrimmed(25);
    std::string out;
    for (int i = 0; i < n && !row.empty(); ++i) {
      const std::size_t space = row.rfind(' ');
      const std::size_t from = space == std::string::npos ? 0 : space + 1;
      out = row.substr(from) + (out.empty() ? "" : " ") + out;
      row.resize(space == std::string::npos ? 0 : space);
    }
    return out;
  }
  PtyTerminal& Term() { return term_; }

 private:
  PtyTerminal term_;
  int keys_ = 0;  // keys the probe has been sent
};

// The process is stopped (job control), as /proc shows it.
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// After the program has ended the terminal is on its normal screen, with the cursor shown and
// the modes the platform set saved before and restored after.
void ExpectTerminalGivenBack(PtyTerminal& t) {
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  const std::string& out = t.Output();
  const std::size_t save = out.find("\x1B[?1007;1036;1039s");
  const std::size_t on = out.rfind("\x1B[?1007;1036;1039h");
  const std::size_t restore = out.rfind("\x1B[?1007;1036;1039r");
  ASSERT_NE(on, std::string::npos);
  EXPECT_LT(save, on) << "modes set before they were saved";
  EXPECT_TRUE(restore != std::string::npos && restore > on) << "modes not restored";
  // The pseudo-terminal's line discipline is cooked again.
  struct termios modes {};
  if (::tcgetattr(t.MasterFd(), &modes) == 0) {
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
  }
}

TEST(TerminalPlatform, EveryByteShowsItsCodePage437Glyph) {
  Probe p;
  ASSERT_TRUE(p.Started());
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::string want = b == 0 ? " " : Utf8(Cp437ToUnicode(byte));
    EXPECT_EQ(p.Term().Cell(1 + b % 64, 1 + b / 64).text, want) << "byte " << b;
  }
  // Nothing spilled past the 64 cells of each row: no byte acted as a control.
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(p.Term().Cell(65, row).text, " ") << row;
}

// The VT100 line-drawing set as libvterm draws it, by acsc's names (its y and z, which xterm
// draws as the less- and greater-or-equal signs, are the slanted forms).
std::string LineDrawingGlyph(char name) {
  constexpr std::string_view kNames = "qxlkmjtuwvnafgyz{}~";
  constexpr const char* kGlyphs[] = {"\u2500", "\u2502", "\u250C", "\u2510", "\u2514",
                                     "\u2518", "\u251C", "\u2524", "\u252C", "\u2534",
                                     "\u253C", "\u2592", "\u00B0", "\u00B1", "\u2A7D",
                                     "\u2A7E", "\u03C0", "\u00A3", "\u00B7"};
  const std::size_t i = kNames.find(name);
  return i == std::string_view::npos ? std::string() : kGlyphs[i];
}

// Outside UTF-8 every byte is its ASCII stand-in, but the box lines (double ones drawn single)
// and the symbols of the line-drawing set, which xterm's entry has.
TEST(TerminalPlatform, AsciiStandInsOutsideUtf8) {
  Probe p({}, WithEnv("LC_ALL=C"));
  ASSERT_TRUE(p.Started());
  int drawn = 0;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::string lines = LineDrawingGlyph(AcsCharFor(Cp437ToUnicode(byte)));
    const std::string want = lines.empty() ? std::string(1, Cp437ToAscii(byte)) : lines;
    drawn += lines.empty() ? 0 : 1;
    EXPECT_EQ(p.Term().Cell(1 + b % 64, 1 + b / 64).text, want) << "byte " << b;
  }
  EXPECT_EQ(drawn, 48) << "the 40 box lines and 8 symbols";
}

TEST(TerminalPlatform, AllAttributesIn256Colours) {
  for (const bool bright : {false, true}) {
    Probe p(bright ? std::vector<std::string>{"--bright"} : std::vector<std::string>{});
    ASSERT_TRUE(p.Started());
    for (int bg = 0; bg < 16; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        const CellView cell = p.Term().Cell(GridColumn(fg), GridRow(bg));
        SCOPED_TRACE("bright " + std::to_string(bright) + " fg " + std::to_string(fg) + " bg " +
                     std::to_string(bg));
        EXPECT_EQ(cell.text, "X");
        EXPECT_FALSE(cell.fgDefault || cell.bgDefault);
        EXPECT_EQ(cell.fg, Rgb256(fg));
        EXPECT_EQ(cell.bg, Rgb256(bright ? bg : bg & 7));
        EXPECT_EQ(cell.blink, !bright && bg >= 8);
        EXPECT_FALSE(cell.bold || cell.reverse || cell.underline);
      }
    }
  }
}

// On eight colours a bright foreground is bold, a foreground that would fold onto its background
// takes the nearest other colour, and a bright background shows as bold reverse video (so the
// flash, F0h, stands apart from the bar, 70h). Terminal colours are ANSI numbers 0..7.
TEST(TerminalPlatform, EightColourTerminalKeepsEveryCellLegible) {
  struct Case {
    int fg, bg;
    int shownFg, shownBg;
    bool bold, reverse;
  };
  const Case cases[] = {
      {14, 1, 3, 4, true, false},   // yellow on blue: bold brown
      {15, 4, 7, 1, true, false},
      {7, 0, 7, 0, false, false},
      {0, 7, 0, 7, false, false},   // the bar
      {8, 0, 7, 0, true, false},    // dark grey on black: light grey, not black on black
      {9, 1, 5, 4, true, false},    // light blue on blue: the nearest other colour
      {0, 15, 7, 0, true, true},    // the flash: white background by bold reverse
      {2, 12, 1, 2, true, true},
  };
  Probe p({"--bright"}, WithTerm("xterm"));
  ASSERT_TRUE(p.Started());
  for (const Case& c : cases) {
    const CellView cell = p.Term().Cell(GridColumn(c.fg), GridRow(c.bg));
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    EXPECT_EQ(cell.text, "X");
    EXPECT_EQ(cell.fg, RgbAnsi(c.shownFg));
    EXPECT_EQ(cell.bg, RgbAnsi(c.shownBg));
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.reverse, c.reverse);
    EXPECT_FALSE(cell.fgDefault || cell.bgDefault);
  }
}

TEST(TerminalPlatform, MonochromeAdapterShowsAttributesAsAMonochromeDisplay) {
  Probe p({"--bright"}, WithEnv("DOCVIEW_ADAPTER=mono"));
  ASSERT_TRUE(p.Started());
  auto cell = [&](int attr) { return p.Term().Cell(GridColumn(attr & 15), GridRow(attr >> 4)); };
  for (int attr : {0x07, 0x0F, 0x01, 0x70, 0x87}) {
    EXPECT_EQ(cell(attr).text, "X") << attr;
    // The terminal's own colours, never an explicit grey on black.
    EXPECT_TRUE(cell(attr).fgDefault) << attr;
    EXPECT_TRUE(cell(attr).bgDefault) << attr;
  }
  EXPECT_FALSE(cell(0x07).bold || cell(0x07).underline || cell(0x07).reverse);
  EXPECT_TRUE(cell(0x0F).bold);
  EXPECT_TRUE(cell(0x01).underline);
  EXPECT_TRUE(cell(0x70).reverse);
  EXPECT_TRUE(cell(0x87).blink);  // bit 7 blinks on a monochrome display
  EXPECT_EQ(cell(0x00).text, " ");
  EXPECT_EQ(cell(0x77).text, " ");
}

TEST(TerminalPlatform, NoColourTerminalOrNoColorGivesTheMonochromeAdapter) {
  for (const PtyOptions& options : {WithTerm("vt100"), WithEnv("NO_COLOR=1")}) {
    Probe p({}, options);
    ASSERT_TRUE(p.Started()) << options.term;
    const CellView reverse = p.Term().Cell(GridColumn(0), GridRow(7));
    EXPECT_TRUE(reverse.reverse) << options.term;
    EXPECT_EQ(p.Term().Cell(GridColumn(0), GridRow(0)).text, " ") << options.term;
  }
}

TEST(TerminalPlatform, CursorShownAtItsCellOrHidden) {
  {
    Probe p({"--cursor=37,9"});
    ASSERT_TRUE(p.Started());
    EXPECT_TRUE(p.Term().WaitFor([&] {
      return p.Term().CursorVisible() && p.Term().CursorRow() == 9 &&
             p.Term().CursorColumn() == 37;
    }));
    EXPECT_EQ(p.Term().CursorColumn(), 37);
    EXPECT_EQ(p.Term().CursorRow(), 9);
  }
  Probe p;
  ASSERT_TRUE(p.Started());
  EXPECT_FALSE(p.Term().CursorVisible());
}

struct KeyCase {
  const char* name;
  std::string bytes;
  const char* echo;
};

// What xterm-compatible terminals (xterm, tmux, screen, the Linux console, rxvt) send.
const KeyCase kTerminalKeys[] = {
    {"a", "a", "61"},           {"Enter", "\r", "0D"},        {"Tab", "\t", "09"},
    {"Backspace", "\x7F", "08"}, {"Ctrl-H", "\x08", "08"},
    {"F1", "\x1BOP", "003B"},   {"F2", "\x1BOQ", "003C"},     {"F3", "\x1BOR", "003D"},
    {"F4", "\x1BOS", "003E"},   {"F5", "\x1B[15~", "003F"},   {"F6", "\x1B[17~", "0040"},
    {"F7", "\x1B[18~", "0041"}, {"F8", "\x1B[19~", "0042"},   {"F9", "\x1B[20~", "0043"},
    {"F10", "\x1B[21~", "0044"}, {"F1 VT220", "\x1B[11~", "003B"},
    {"F1 Linux", "\x1B[[A", "003B"},
    {"Shift-F1", "\x1B[1;2P", "0054"}, {"Shift-F10", "\x1B[21;2~", "005D"},
    {"Ctrl-F1", "\x1B[1;5P", "005E"}, {"Ctrl-F5", "\x1B[15;5~", "0062"},
    {"Ctrl-F10", "\x1B[21;5~", "0067"}, {"Alt-F1", "\x1B[1;3P", "0068"},
    {"Alt-F10", "\x1B[21;3~", "0071"},
    {"Up", "\x1B[A", "0048"},   {"Down", "\x1B[B", "0050"},   {"Left", "\x1B[D", "004B"},
    {"Right", "\x1B[C", "004D"}, {"Up keypad mode", "\x1BOA", "0048"},
    {"PgUp", "\x1B[5~", "0049"}, {"PgDn", "\x1B[6~", "0051"},
    {"Home", "\x1B[H", "0047"}, {"Home tmux", "\x1B[1~", "0047"}, {"Home SS3", "\x1BOH", "0047"},
    {"End", "\x1B[F", "004F"},  {"End tmux", "\x1B[4~", "004F"},  {"End SS3", "\x1BOF", "004F"},
    {"Ins", "\x1B[2~", "0052"}, {"Del", "\x1B[3~", "0053"},
    {"Ctrl-PgUp", "\x1B[5;5~", "0084"}, {"Ctrl-PgDn", "\x1B[6;5~", "0076"},
    {"Alt-1", "\x1B" "1", "0078"}, {"Alt-9", "\x1B" "9", "0080"}, {"Alt-0", "\x1B" "0", "0081"},
    {"Alt-Q", "\x1Bq", "0010"}, {"Alt-P", "\x1Bp", "0019"},   {"Alt-A", "\x1B" "a", "001E"},
    {"Alt-L", "\x1Bl", "0026"}, {"Alt-Z", "\x1Bz", "002C"},   {"Alt-M", "\x1Bm", "0032"},
    {"Alt-F", "\x1B" "f", "0021"}, {"Alt-]", "\x1B]", "001B"},
    {"lone Esc", "\x1B", "1B"}, {"e acute", "\xC3\xA9", "82"},
};

TEST(TerminalPlatform, KeysAsTheTerminalSendsThem) {
  Probe p;
  ASSERT_TRUE(p.Started());
  for (const KeyCase& k : kTerminalKeys) EXPECT_EQ(p.Key(k.bytes, k.echo), k.echo) << k.name;
  p.Term().Send("Q");
  EXPECT_EQ(p.Term().WaitExit(), 0);
}

TEST(TerminalPlatform, EscThenALetterTypedLaterDuringAPauseStayTwoKeys) {
  Probe p({"--wait=1500"});
  ASSERT_TRUE(p.Started());
  p.Term().Send("\x1B");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the typist's pause
  p.Term().Send("f");
  p.Term().Send("\x1BOP");  // F1 in the same pause stays F1
  EXPECT_EQ(p.Echo(3, "1B 66 003B"), "1B 66 003B");
}

TEST(TerminalPlatform, BellRingsWithTheNextFrame) {
  Probe p;
  ASSERT_TRUE(p.Started());
  EXPECT_EQ(p.Key("b", "62"), "62");
  EXPECT_TRUE(p.Term().WaitFor([&] { return p.Term().Bells() == 1; }));
}

// SIGINT ends the program as Ctrl-C does, whatever it is waiting for: a key or a pause.
TEST(TerminalPlatform, InterruptSignalEndsAsCtrlCDoesAtOnce) {
  for (const char* wait : {"--wait=0", "--wait=60000"}) {
    Probe p({wait});
    ASSERT_TRUE(p.Started());
    p.Term().Signal(SIGINT);
    EXPECT_EQ(p.Term().WaitExit(), 255) << wait;
    ExpectTerminalGivenBack(p.Term());
    EXPECT_NE(p.Term().ScreenText().find("^C"), std::string::npos) << wait;
  }
}

// Ctrl-C is no key in the queue: it ends the program at once, as Ctrl-Break did, with the keys
// typed ahead of it still unread and a pause still running.
TEST(TerminalPlatform, CtrlCEndsAtOnceWhateverKeysAreQueuedAhead) {
  Probe p({"--wait=60000"});
  ASSERT_TRUE(p.Started());
  p.Term().Send("abc\x1b[B\x03");
  EXPECT_EQ(p.Term().WaitExit(10s), 255);
  ExpectTerminalGivenBack(p.Term());
  EXPECT_NE(p.Term().ScreenText().find("^C"), std::string::npos);
}

TEST(TerminalPlatform, TerminalGivenBackAfterExitWithTextShownAfterwards) {
  Probe p({"--cursor=3,3", "--finish=Valid colours 0..18"});
  ASSERT_TRUE(p.Started());
  EXPECT_TRUE(p.Term().AltScreen());
  p.Term().Send("Q");
  EXPECT_EQ(p.Term().WaitExit(), 0);
  ExpectTerminalGivenBack(p.Term());
  EXPECT_NE(p.Term().ScreenText().find("Valid colours 0..18"), std::string::npos);
}

TEST(TerminalPlatform, TerminalGivenBackAfterTerminateSignalWhileWaiting) {
  for (const char* wait : {"--wait=0", "--wait=60000"}) {
    Probe p({wait});
    ASSERT_TRUE(p.Started());
    p.Term().Signal(SIGTERM);
    EXPECT_EQ(p.Term().WaitExit(), 128 + SIGTERM) << wait;
    ExpectTerminalGivenBack(p.Term());
  }
}

// A hang-up with the terminal still there gives it back as any other end does.
TEST(TerminalPlatform, HangUpEndsAtOnceAndGivesTheTerminalBack) {
  Probe p;
  ASSERT_TRUE(p.Started());
  p.Term().Signal(SIGHUP);
  EXPECT_EQ(p.Term().WaitExit(), 128 + SIGHUP);
  ExpectTerminalGivenBack(p.Term());
}

TEST(TerminalPlatform, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  Probe p;
  ASSERT_TRUE(p.Started());
  p.Term().Resize(60, 20);
  EXPECT_TRUE(p.Term().WaitForText("docview needs a terminal of at least 80x24; this one is"));
  EXPECT_TRUE(p.Term().WaitForText("60x20. Esc ends docview."));
  // A larger terminal shows the screen centred, the surround in the terminal's own colours.
  p.Term().Resize(100, 31);
  EXPECT_TRUE(p.Term().WaitForRowText(28, "keys 0:"));
  EXPECT_EQ(p.Term().Cell(10 + GridColumn(15), 3 + GridRow(1)).text, "X");
  EXPECT_TRUE(p.Term().Cell(1, 1).bgDefault);
  EXPECT_TRUE(p.Term().Cell(100, 31).bgDefault);
  EXPECT_EQ(p.Term().ScreenText().find("needs a terminal"), std::string::npos);
  p.Term().Send("z");
  EXPECT_TRUE(p.Term().WaitForRowText(28, "keys 1: 7A"));
}

// Ctrl-Z under a job-control shell stops the whole job, here a script running the probe, so
// that the shell gets the terminal back; fg gives it to the probe again, which repaints.
TEST(TerminalPlatform, CtrlZStopsTheWholeJobAndFgRepaints) {
  const std::string script = "sh -c '" + BinPath("screen_probe") +
                             "'; echo \"job stopped\"; fg; echo \"job ended $?\"";
  PtyTerminal t("/bin/bash", {"--norc", "--noprofile", "-m", "-c", script});
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForRowText(25, "keys 0:"));
  t.Send("\x1A");
  ASSERT_TRUE(t.WaitFor([&] { return t.Output().find("job stopped") != std::string::npos; }));
  EXPECT_TRUE(t.WaitFor([&] { return t.AltScreen(); }));
  EXPECT_TRUE(t.WaitForRowText(25, "keys 0:"));
  t.Send("x");
  EXPECT_TRUE(t.WaitForRowText(25, "keys 1: 78"));
  t.Send("Q");
  EXPECT_TRUE(t.WaitFor([&] { return t.Output().find("job ended 0") != std::string::npos; }));
  EXPECT_EQ(t.WaitExit(), 0);
}

// Where no shell could continue it (the probe runs straight on the terminal, as a command given
// to a new terminal window is run), Ctrl-Z does not stop the program for good: it goes on.
TEST(TerminalPlatform, CtrlZWithoutJobControlKeepsRunning) {
  Probe p;
  ASSERT_TRUE(p.Started());
  p.Term().Send("\x1A");
  EXPECT_EQ(p.Key("x", "78"), "78");
  EXPECT_FALSE(Stopped(p.Term().Pid()));
  EXPECT_TRUE(p.Term().AltScreen());
  EXPECT_EQ(p.Term().Cell(GridColumn(1), GridRow(0)).text, "X");
}

TEST(TerminalPlatform, TheTerminalItselfWhenStandardInputOrOutputIsNot) {
  const std::string file = ::testing::TempDir() + "screen_probe_stdout.txt";
  for (const bool redirectInput : {true, false}) {
    PtyOptions options;
    (redirectInput ? options.stdinFile : options.stdoutFile) = redirectInput ? "/dev/null" : file;
    Probe p({}, options);
    ASSERT_TRUE(p.Started()) << redirectInput;
    EXPECT_EQ(p.Key("k", "6B"), "6B") << redirectInput;
    p.Term().Send("Q");
    EXPECT_EQ(p.Term().WaitExit(), 0);
    SCOPED_TRACE(redirectInput ? "standard input redirected" : "standard output redirected");
    ExpectTerminalGivenBack(p.Term());
  }
  std::remove(file.c_str());
}

TEST(TerminalPlatform, OneLineScrollCostsAboutOneRow) {
  Probe p({"--text"});
  ASSERT_TRUE(p.Started());
  p.Term().WaitQuiet();
  const std::size_t before = p.Term().Output().size();
  EXPECT_EQ(p.Key("j", "6A"), "6A");
  EXPECT_TRUE(p.Term().WaitForRowText(24, "line 24 "));
  p.Term().WaitQuiet();
  EXPECT_EQ(p.Term().RowText(2).substr(0, 7), "line 2 ");
  EXPECT_EQ(p.Term().RowText(23).substr(0, 8), "line 23 ");
  const std::size_t cost = p.Term().Output().size() - before;
  EXPECT_LT(cost, 300u) << "a one-line scroll sent " << cost << " bytes";

}

TEST(TerminalPlatform, NoTerminalAtAllIsAOneLineError) {
  int errPipe[2];
  ASSERT_EQ(::pipe(errPipe), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();  // no controlling terminal, so no /dev/tty
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(errPipe[1], 2);
    const std::string program = BinPath("screen_probe");
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(errPipe[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  ::close(errPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "screen_probe: no terminal to run on (/dev/tty cannot be opened)\n");
}

}  // namespace
}  // namespace dv::test
