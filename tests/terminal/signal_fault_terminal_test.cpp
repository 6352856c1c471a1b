// docview and advert under faults from outside, in a pseudo-terminal: random keys with signals at
// random moments, the terminal closed at every kind of wait, signals and Esc while a printer is
// waited for, and a long burst of keys. Every end gives the terminal back (alternate screen left,
// cursor shown, modes off, line settings as before) with an honest exit code: 255 after Ctrl-C,
// 128 + the signal after any other signal. Random scripts use a fixed seed per case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "image/document_image.h"
#include "printing/print_dialog.h"
#include "reader/key_loop.h"
#include "reader/startup.h"
#include "screen/cp437.h"
#include "screen/cursor.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"
#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/terminal_restored.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

using Clock = std::chrono::steady_clock;

int ExpectedExitCode(int signo) { return signo == SIGINT ? 255 : 128 + signo; }

// docview's first page is up when row 25 shows the key summary.
bool DocviewStarted(PtyTerminal& t) { return t.WaitForText("Esc: quit"); }

// --- Random keys with signals at random moments -----------------------------------------------

// Keys as a terminal sends them: moves, links, Find with its field, the print dialog's answers,
// help. No Esc (it would end docview) and no Ctrl-C or Ctrl-Z bytes.
const std::vector<std::string> kTerminalKeys = {
    "\x1b[B", "\x1b[A", "\x1b[6~", "\x1b[5~", "\x1b[H", "\x1b[F", " ", "1", "2", "3",
    "\x1bOP", "x",      "f",       "abc",     "\r",    "r",      "p", "f", "s", "w",
    "y",      "n",      "\x1b" "1", "\x1b" "0"};

struct SignalScript {
  const char* name;
  bool docview;   // else advert
  int endSignal;  // the signal that ends the run; 0: it ends by itself (Esc for docview)
  unsigned seed;
};

// Cases print as their names, so test names stay the same on every run.
void PrintTo(const SignalScript& c, std::ostream* os) { *os << c.name; }

class SignalScriptTest : public ::testing::TestWithParam<SignalScript> {};

// One signal that leaves the program running, sent at a random moment: a resize with SIGWINCH,
// or SIGTSTP and SIGCONT.
void SendPassingSignal(PtyTerminal& t, std::mt19937& rng) {
  if (rng() % 2 == 0) {
    const int columns = 60 + static_cast<int>(rng() % 50);
    const int rows = 18 + static_cast<int>(rng() % 15);
    t.Resize(columns, rows);
    t.Signal(SIGWINCH);
    t.Pump(std::chrono::milliseconds(rng() % 80));
    t.Resize(80, 25);
    t.Signal(SIGWINCH);
  } else {
    t.Signal(SIGTSTP);
    t.Pump(std::chrono::milliseconds(rng() % 80));
    t.Signal(SIGCONT);
  }
}

TEST_P(SignalScriptTest, TerminalIsRestoredAndTheExitCodeIsHonest) {
  const SignalScript& c = GetParam();
  ScratchFolder scratch;  // the programs' working folder, for exports and printer files
  PtyOptions options;
  options.workdir = scratch.Path();
  options.env = {"DOCVIEW_PRINTER=" + scratch.Path("printer.out"), "ADVERT_FADE_MS=400"};
  PtyTerminal t(BinPath(c.docview ? "docview" : "advert"), {}, options);
  ASSERT_TRUE(t.Started());
  if (c.docview) {
    ASSERT_TRUE(DocviewStarted(t)) << t.ScreenText();
  } else {
    ASSERT_TRUE(t.WaitFor([&] { return !t.RowTrimmed(8).empty(); })) << t.ScreenText();
  }
  std::mt19937 rng(c.seed);
  const int passing = static_cast<int>(rng() % 6) + (c.endSignal == 0 ? 1 : 0);  // 1..6 in all
  for (int i = 0; i < passing; ++i) {
    for (int k = static_cast<int>(rng() % 8); k > 0; --k)
      t.Send(kTerminalKeys[rng() % kTerminalKeys.size()]);
    t.Pump(std::chrono::milliseconds(rng() % 120));
    SendPassingSignal(t, rng);
    t.Pump(std::chrono::milliseconds(rng() % 120));
  }
  int code = -1;
  if (c.endSignal != 0) {
    t.Signal(c.endSignal);
    code = t.WaitExit();
    EXPECT_EQ(code, ExpectedExitCode(c.endSignal)) << t.ScreenText();
  } else {
    // Esc ends docview from the key loop; a field or a question first needs Esc or N.
    for (int i = 0; c.docview && i < 20 && code == -1; ++i) {
      t.Send("n\x1b");
      code = t.WaitExit(1s);
    }
    if (code == -1) code = t.WaitExit();
    EXPECT_EQ(code, 0) << t.ScreenText();
  }
  ExpectTerminalRestored(t, c.docview);
}

std::vector<SignalScript> SignalScripts() {
  struct Ending {
    const char* name;
    int signo;
  };
  const Ending endings[] = {{"Interrupt", SIGINT}, {"Terminate", SIGTERM}, {"HangUp", SIGHUP},
                            {"Quit", SIGQUIT},     {"Pipe", SIGPIPE},      {"User1", SIGUSR1},
                            {"User2", SIGUSR2},    {"Alarm", SIGALRM},     {"ItsOwnEnd", 0}};
  static std::vector<std::string> names;  // the names outlive the cases that point at them
  std::vector<SignalScript> scripts;
  unsigned seed = 1;
  for (const char* program : {"Docview", "Advert"}) {
    const bool docview = std::string(program) == "Docview";
    for (int round = 1; round <= (docview ? 2 : 1); ++round) {
      for (const Ending& e : endings) {
        names.push_back(std::string(program) + "EndedBy" + e.name +
                        (docview ? "Script" + std::to_string(round) : ""));
        scripts.push_back({nullptr, docview, e.signo, seed++});
      }
    }
  }
  for (std::size_t i = 0; i < scripts.size(); ++i) scripts[i].name = names[i].c_str();
  return scripts;
}

INSTANTIATE_TEST_SUITE_P(SignalFault, SignalScriptTest, ::testing::ValuesIn(SignalScripts()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The terminal closed at every kind of wait --------------------------------------------------

// A FIFO printer whose reader never reads: a job stalls once its pipe is full.
class StalledPrinter {
 public:
  explicit StalledPrinter(const std::string& path) : path_(path) {
    ::mkfifo(path_.c_str(), 0600);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ >= 0) ::fcntl(fd_, F_SETPIPE_SZ, 4096);
  }
  ~StalledPrinter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ready() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

// docview's options for a run in the scratch folder: DOCVIEW_PRINTER is a "|command" as it is,
// a file name in the folder, or "" for none.
PtyOptions InScratchWithPrinter(const ScratchFolder& scratch, const std::string& printer) {
  PtyOptions options;
  options.workdir = scratch.Path();
  options.env = {"DOCVIEW_PRINTER=" +
                 (printer.empty() || printer[0] == '|' ? printer : scratch.Path(printer))};
  return options;
}

struct WaitState {
  const char* name;
  std::string printer;  // DOCVIEW_PRINTER, relative to the scratch folder; "" for none
  std::string keys;
  std::string shown;    // text on the screen once docview waits there
};

void PrintTo(const WaitState& c, std::ostream* os) { *os << c.name; }

class ClosedTerminalTest : public ::testing::TestWithParam<WaitState> {};

TEST_P(ClosedTerminalTest, EndsAtOnceWithTheHangUpCode) {
  const WaitState& c = GetParam();
  ScratchFolder scratch;  // the programs' working folder, for exports and printer files
  StalledPrinter stalled(scratch.Path("stalled"));
  ASSERT_TRUE(stalled.Ready());
  PtyTerminal t(BinPath("docview"), {}, InScratchWithPrinter(scratch, c.printer));
  ASSERT_TRUE(DocviewStarted(t)) << t.ScreenText();
  t.Send(c.keys);
  ASSERT_TRUE(t.WaitForText(c.shown)) << t.ScreenText();
  const auto closed = Clock::now();
  t.CloseTerminal();
  EXPECT_EQ(t.WaitExit(10s), 128 + SIGHUP) << "still running, or not ended by the hang-up";
  // Far less than the 2 s flash or the 5 s stall it interrupted; generous for a slow machine.
  EXPECT_LT(Clock::now() - closed, 1900ms);
}

INSTANTIATE_TEST_SUITE_P(
    SignalFault, ClosedTerminalTest,
    ::testing::Values(
        WaitState{"Idle", "", "", "Esc: quit"},
        WaitState{"InHelp", "", "\x1bOP", "repeat last find operation"},
        WaitState{"InAField", "", "f", "Find:"},
        WaitState{"AtAQuestion", "", "p", "Send to <P>rinter or <F>ile ?"},
        WaitState{"PrintingToAStalledPrinter", "stalled", "ppw\rny", "PRINTING"},
        WaitState{"WaitingForAPrinterCommand", "|cat > /dev/null; sleep 60", "ppw\rny",
                  "PRINTING"},
        WaitState{"DuringAFlash", "", "ppw", "PRINTER NOT READY"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Signals and Esc while a printer is waited for -----------------------------------------------

struct PrinterWaitSignal {
  const char* name;
  std::string printer;
  int signo;
};

void PrintTo(const PrinterWaitSignal& c, std::ostream* os) { *os << c.name; }

class PrinterWaitSignalTest : public ::testing::TestWithParam<PrinterWaitSignal> {};

// A stalled printer is waited for up to 5 s, a printer command as long as it runs; a signal
// acts at once all the same.
TEST_P(PrinterWaitSignalTest, SignalActsAtOnce) {
  const PrinterWaitSignal& c = GetParam();
  ScratchFolder scratch;  // the programs' working folder, for exports and printer files
  StalledPrinter stalled(scratch.Path("stalled"));
  ASSERT_TRUE(stalled.Ready());
  PtyTerminal t(BinPath("docview"), {}, InScratchWithPrinter(scratch, c.printer));
  ASSERT_TRUE(DocviewStarted(t)) << t.ScreenText();
  t.Send("ppw\rny");
  ASSERT_TRUE(t.WaitForText("PRINTING")) << t.ScreenText();
  const auto sent = Clock::now();
  t.Signal(c.signo);
  EXPECT_EQ(t.WaitExit(10s), ExpectedExitCode(c.signo));
  EXPECT_LT(Clock::now() - sent, 3s) << "waited for the printer first";
  ExpectTerminalRestored(t, true);
}

INSTANTIATE_TEST_SUITE_P(
    SignalFault, PrinterWaitSignalTest,
    ::testing::Values(PrinterWaitSignal{"TerminateAtAStalledPrinter", "stalled", SIGTERM},
                      PrinterWaitSignal{"InterruptAtAStalledPrinter", "stalled", SIGINT},
                      PrinterWaitSignal{"HangUpAtAStalledPrinter", "stalled", SIGHUP},
                      PrinterWaitSignal{"TerminateAtARunningCommand", "|cat >/dev/null; sleep 60",
                                        SIGTERM},
                      PrinterWaitSignal{"InterruptAtARunningCommand", "|cat >/dev/null; sleep 60",
                                        SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped document run headless on the PC key codes.
HeadlessPlatform& RunHeadless(HeadlessPlatform& platform, const std::string& pcKeys) {
  platform.AddKeys(pcKeys);
  Console con(platform);
  PrintSettings print;
  Viewer viewer(con, BuiltInImage(), PrintActionFor(print));
  const char* argv[] = {"docview"};
  try {
    StartConsole(con, 1, argv);
    InitScreenLayer(con);
    InitCursorLayer(con);
    RunReader(viewer);
  } catch (const ProgramExit&) {
  }
  return platform;
}

// What the printer gets from the shipped document for the keys.
std::string HeadlessPrinterOutput(const std::string& pcKeys, const std::string& printerFile) {
  HeadlessConfig config;
  config.printer = printerFile;
  HeadlessPlatform platform(config);
  RunHeadless(platform, pcKeys);
  return ReadFile(printerFile);
}

// The line number docview shows at the right of row 25.
std::string PositionShown(PtyTerminal& t) {
  const std::string row = t.RowTrimmed(25);
  const std::size_t blank = row.find_last_of(' ');
  return blank == std::string::npos ? row : row.substr(blank + 1);
}

// A printer command that took every byte but runs long is waited for with the banner shown; it
// is not killed or reported. Esc ends the wait, is used up, and docview goes on.
TEST(SignalFault, SlowPrinterCommandIsWaitedForAndEscEndsTheWait) {
  ScratchFolder scratch;  // the programs' working folder, for exports and printer files
  const std::string spool = scratch.Path("spool");
  const std::string expected = HeadlessPrinterOutput("ppw\rny", scratch.Path("expected"));
  ASSERT_GT(expected.size(), 1000u);
  for (const bool pressEsc : {false, true}) {
    SCOPED_TRACE(pressEsc ? "Esc pressed" : "waited to the end");
    std::filesystem::remove(spool);
    PtyOptions options;
    options.workdir = scratch.Path();
    options.env = {"DOCVIEW_PRINTER=|cat > '" + spool + "'; sleep " + (pressEsc ? "60" : "6")};
    PtyTerminal t(BinPath("docview"), {}, options);
    ASSERT_TRUE(DocviewStarted(t)) << t.ScreenText();
    const std::string before = PositionShown(t);
    t.Send("ppw\rny");
    ASSERT_TRUE(t.WaitForText("PRINTING (press Esc to cancel)")) << t.ScreenText();
    // The command holds every byte of the job.
    ASSERT_TRUE(t.WaitFor([&] { return ReadFile(spool) == expected; }))
        << ReadFile(spool).size() << " of " << expected.size() << " bytes";
    EXPECT_NE(t.ScreenText().find("PRINTING (press Esc to cancel)"), std::string::npos)
        << "the banner is shown while the command runs";
    if (pressEsc) t.Send("\x1b");
    // The status bar comes back over the banner when the wait is over.
    ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25).find("PRINTING") == std::string::npos; },
                          30s))
        << t.ScreenText();
    EXPECT_EQ(PositionShown(t), before);
    EXPECT_EQ(t.ScreenText().find("PRINTER NOT READY"), std::string::npos);
    // Esc was used up by the wait: docview still runs and takes keys.
    t.Send("\x1b[B");
    ASSERT_TRUE(t.WaitFor([&] { return PositionShown(t) != before; })) << t.ScreenText();
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0);
    ExpectTerminalRestored(t, true);
  }
}

// --- A long burst of keys -----------------------------------------------------------------------

struct KeyPair {
  std::string terminal;  // what the terminal sends
  std::string pc;        // the PC key codes the reader gets
};

std::string Ext(std::uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

const std::vector<KeyPair> kBurstKeys = {
    {"\x1b[B", Ext(0x50)},   {"\x1b[A", Ext(0x48)},   {"\x1b[6~", Ext(0x51)},
    {"\x1b[5~", Ext(0x49)},  {"\x1b[H", Ext(0x47)},   {"\x1b[F", Ext(0x4F)},
    {" ", " "},              {"1", "1"},              {"2", "2"},
    {"3", "3"},              {"4", "4"},              {"\x1b" "1", Ext(0x78)},
    {"\x1b" "2", Ext(0x79)}, {"\x1b" "3", Ext(0x7A)}, {"\x1b" "0", Ext(0x81)},
    {"\x1bOP", Ext(0x3B)},   {"x", "x"},
};

// The shipped document run headless on the same keys: the screen it ends on, as UTF-8 rows.
std::vector<std::string> HeadlessScreen(const std::string& pcKeys) {
  HeadlessPlatform platform;
  RunHeadless(platform, pcKeys);
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column)
      AppendUtf8(text, Cp437ToUnicode(platform.NewestFrame().screen.At(column, row).ch));
    rows.push_back(text);
  }
  return rows;
}

TEST(SignalFault, TenThousandKeysInOneWriteEndOnTheHeadlessReadersScreen) {
  std::mt19937 rng(10000);
  std::string terminalBytes;
  std::string pcKeys;
  for (int i = 0; i < 10000; ++i) {
    const KeyPair& k = kBurstKeys[rng() % kBurstKeys.size()];
    terminalBytes += k.terminal;
    pcKeys += k.pc;
  }
  const std::vector<std::string> expected = HeadlessScreen(pcKeys);
  PtyOptions options;
  options.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  PtyTerminal t(BinPath("docview"), {}, options);
  ASSERT_TRUE(DocviewStarted(t)) << t.ScreenText();
  t.Send(terminalBytes);
  const auto matches = [&] {
    for (int row = 1; row <= kScreenRows; ++row)
      if (t.RowText(row) != expected[row - 1]) return false;
    return true;
  };
  EXPECT_TRUE(t.WaitFor(matches, 120s)) << "got:\n" << t.ScreenText() << "\nwanted row 25: "
                                        << expected[24];
  t.Send("\x1b");
  if (t.ScreenText().find("Esc: quit") == std::string::npos) t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectTerminalRestored(t, true);
}

}  // namespace
}  // namespace dv::test
