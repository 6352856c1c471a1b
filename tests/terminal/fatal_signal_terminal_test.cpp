// Every signal whose default action ends a program, sent to docview (waiting at a key, in help,
// in a field, at a printer command) and to advert (between two fade steps), in a pseudo-terminal.
// The terminal is always given back: alternate screen left, cursor shown, modes undone, line
// settings as before. Then the signal ends the program by its default action, so that a crash
// dumps core and the shell reports the signal; SIGINT ends it with 255, as Ctrl-Break does.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fatal_signals.h"
#include "tests/support/scratch_folder.h"
#include "tests/terminal/terminal_restored.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

struct ProgramState {
  const char* name;
  bool docview;         // else advert
  std::string printer;  // DOCVIEW_PRINTER
  std::string keys;     // what brings docview there
  std::string shown;    // text on the screen once it waits there; empty: advert's first step
};

const ProgramState kStates[] = {
    {"DocviewIdle", true, "", "", "Esc: quit"},
    {"DocviewInHelp", true, "", "\x1bOP", "repeat last find operation"},
    {"DocviewInAField", true, "", "f", "Find:"},
    // The lines on the screen fit in the command's pipe: docview waits for it to end.
    {"DocviewPrinting", true, "|sleep 5", "pps\rny", "PRINTING"},
    {"Advert", false, "", "", ""},
};

// The signals the programs act on at their next wait; the others are handled where they come.
const int kWaited[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM};

struct SignalCase {
  std::string name;
  const ProgramState* state;
  int signo;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// "SIGSEGV", "SIGRTMIN3": the same on every run.
std::string SignalName(int signo) {
  if (signo >= SIGRTMIN && signo <= SIGRTMAX) return "SIGRTMIN" + std::to_string(signo - SIGRTMIN);
  const char* abbrev = sigabbrev_np(signo);
  return std::string("SIG") + (abbrev != nullptr ? abbrev : std::to_string(signo).c_str());
}

std::vector<SignalCase> SignalCases() {
  std::vector<int> signals(std::begin(kWaited), std::end(kWaited));
  for (int signo : FatalSignalList()) signals.push_back(signo);
  std::vector<SignalCase> cases;
  for (const ProgramState& state : kStates)
    for (int signo : signals)
      cases.push_back({std::string(state.name) + "By" + SignalName(signo), &state, signo});
  return cases;
}

class FatalSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(FatalSignalTest, GivesTheTerminalBackAndEndsAsTheSignalSays) {
  const SignalCase& c = GetParam();
  const ProgramState& s = *c.state;
  ScratchFolder scratch;  // the working folder, where a core file would go
  PtyOptions options;
  options.workdir = scratch.Path();
  options.env = {"DOCVIEW_PRINTER=" + s.printer};
  PtyTerminal t(BinPath(s.docview ? "docview" : "advert"), {}, options);
  ASSERT_TRUE(t.Started());
  if (s.docview) {
    ASSERT_TRUE(t.WaitForText("Esc: quit")) << t.ScreenText();
    t.Send(s.keys);
    ASSERT_TRUE(t.WaitForText(s.shown)) << t.ScreenText();
  } else {
    ASSERT_TRUE(t.WaitFor([&] { return !t.RowTrimmed(8).empty(); })) << t.ScreenText();
  }
  t.Signal(c.signo);
  const int code = t.WaitExit(10s);
  if (c.signo == SIGINT) {
    EXPECT_EQ(code, 255) << "not the Ctrl-Break end";
    EXPECT_EQ(t.TermSignal(), 0);
  } else {
    EXPECT_EQ(t.TermSignal(), c.signo) << "exit code " << code;
  }
  ExpectTerminalRestored(t, s.docview);
}

INSTANTIATE_TEST_SUITE_P(FatalSignal, FatalSignalTest, ::testing::ValuesIn(SignalCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dv::test
