// Printer commands that docview gave up waiting for are collected when they end: none stays
// behind as a zombie while docview runs on. An Esc that cancels the sending gives up the
// command at once, and so does N at the pause between pages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/terminal/stamped_docview.h"
#include "tests/terminal/terminal_restored.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

struct Child {
  int pid;
  char state;  // R, S, Z, ... as /proc shows it
};

// The processes whose parent is pid, from /proc.
std::vector<Child> ChildrenOf(int pid) {
  std::vector<Child> children;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // pid (comm) state ppid ...: the command name may hold blanks and parentheses.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent) != 2) continue;
    if (parent == pid) children.push_back({std::atoi(text.c_str()), state});
  }
  return children;
}

int Zombies(const std::vector<Child>& children) {
  int n = 0;
  for (const Child& c : children) n += c.state == 'Z' ? 1 : 0;
  return n;
}

// Once its commands have ended docview has no child left, dead or alive.
void ExpectNoChildLeft(PtyTerminal& t) {
  EXPECT_TRUE(t.WaitFor([&] { return ChildrenOf(t.Pid()).empty(); }, 15s))
      << Zombies(ChildrenOf(t.Pid())) << " zombies of " << ChildrenOf(t.Pid()).size()
      << " children";
}

// A command docview no longer waits for is still running, not a zombie.
void ExpectOneCommandRunning(const PtyTerminal& t, const std::string& which) {
  const std::vector<Child> running = ChildrenOf(t.Pid());
  EXPECT_TRUE(running.size() == 1u && running[0].state != 'Z')
      << which << " should be left running: " << running.size() << " children";
}

TEST(PrintCommand, ThreeCancelledPrintsLeaveNoZombieOnceTheyEnd) {
  ScratchFolder scratch;
  PtyOptions options;
  options.workdir = scratch.Path();
  // Each command takes its input, notes that it has (docview then waits for it to end), and
  // runs until the test lets it end (a minute at most, should the test stop early), however
  // long the three prints take on a busy machine.
  const std::string taken = scratch.Path("taken");
  const std::string release = scratch.Path("release");
  options.env = {"DOCVIEW_PRINTER=|cat >/dev/null; echo >>'" + taken + "'; i=0; until [ -e '" +
                 release + "' ] || [ $i -ge 1200 ]; do sleep 0.05; i=$((i + 1)); done"};
  PtyTerminal t(BinPath("docview"), {}, options);
  ASSERT_TRUE(t.WaitForText("Esc: quit")) << t.ScreenText();
  // Once the command has the lines docview waits for it to end, and Esc gives that wait up.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("print " + std::to_string(i + 1));
    t.Send("pps\rny");
    ASSERT_TRUE(t.WaitForText("PRINTING (press Esc to cancel)")) << t.ScreenText();
    // An Esc while the lines are still being sent would cancel the sending instead.
    ASSERT_TRUE(t.WaitFor([&] { return ReadFile(taken).size() == std::size_t(i + 1); }))
        << "print command " << i + 1 << " never took its input";
    t.Send("\x1b");
    // Back in the key loop once the position is shown again.
    ASSERT_TRUE(t.WaitForRowText(25, "More..")) << t.ScreenText();
  }
  EXPECT_EQ(ChildrenOf(t.Pid()).size(), 3u) << "the cancelled commands should still run";
  std::ofstream(release).put('\n');
  const auto cancelled = std::chrono::steady_clock::now();
  ExpectNoChildLeft(t);
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s) << "collected only at a key";
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectTerminalRestored(t, true);
}

// A document whose print is several times what a pipe holds, so that a slow printer command
// keeps the sending going for many seconds.
class CancelledPrint : public StampedDocviewTest {
 protected:
  void SetUp() override {
    document_ = "fA long print\r";
    for (int n = 1; n <= 12000; ++n) document_ += "line " + std::to_string(n) + " of a long print\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(document_));
  }
  std::string document_;
};

TEST_F(CancelledPrint, EscDuringTheSendingEndsTheJobAndTheCommandIsCollectedLater) {
  PtyOptions options;
  options.workdir = dir_;
  // Reads about 10 KB a second and never ends until the test lets it (a minute at most).
  const std::string started = dir_ + "/started";
  const std::string taken = dir_ + "/taken";
  const std::string release = dir_ + "/release";
  options.env = {"DOCVIEW_PRINTER=|: >'" + started + "'; i=0; until [ -e '" + release +
                 "' ] || [ $i -ge 1200 ]; do head -c 512 >>'" + taken +
                 "'; sleep 0.05; i=$((i + 1)); done"};
  PtyTerminal t(program_, {}, options);
  ASSERT_TRUE(t.WaitForRowText(25, "    23")) << t.ScreenText();
  t.Send("ppw\rny");
  ASSERT_TRUE(t.WaitForText("PRINTING (press Esc to cancel)")) << t.ScreenText();
  ASSERT_TRUE(t.WaitFor([&] { return std::filesystem::exists(started); }))
      << "the print command never started";
  t.Send("\x1b");
  ASSERT_TRUE(t.WaitFor([&] { return t.RowText(25).find("PRINTING") == std::string::npos; }))
      << t.ScreenText();
  // The one Esc ended the job: the next key moves the page while the command still runs.
  t.Send("\x1b[B");
  EXPECT_TRUE(t.WaitForRowText(25, "    24", 10s)) << t.ScreenText();
  EXPECT_EQ(t.ScreenText().find("PRINTER NOT READY"), std::string::npos) << t.ScreenText();
  ExpectOneCommandRunning(t, "the cancelled command");
  std::ofstream(release).put('\n');
  ExpectNoChildLeft(t);
  // Less than the document's own text reached the command: the Esc came during the sending.
  EXPECT_LT(ReadFile(taken).size(), document_.size());
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectTerminalRestored(t, true);
}

// A document of two printed pages (54 lines fit page 1 at the page length of 66), printed with a
// pause after each page and without printer codes.
class PausedPrint : public StampedDocviewTest {
 protected:
  void SetUp() override {
    std::string document = "fA paused print\r";
    for (int k = 1; k <= 60; ++k) document += "Line " + std::to_string(k) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(document));
  }

  // Starts the print and waits for the pause after page 1.
  static void PrintToThePause(PtyTerminal& t) {
    ASSERT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 23"; })) << t.ScreenText();
    t.Send("ppw\ryn");
    ASSERT_TRUE(t.WaitForRowText(25, "Continue with next page ? (Y/N)")) << t.ScreenText();
  }

  // What the printer gets up to the pause: the page length command, page 1 and its form feed.
  static std::string FirstPage() {
    std::string page = std::string("\x1b" "C") + static_cast<char>(66);
    page += std::string(72, ' ') + "1." + Repeat("\r\n", 6);
    for (int k = 1; k <= 54; ++k) page += "Line " + std::to_string(k) + "\r\n";
    return page + "\f";
  }

  static std::string Repeat(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  }
};

TEST_F(PausedPrint, NoAtThePauseGoesOnAtOnceAndASlowCommandStillGetsThePageAndItsEnd) {
  PtyOptions options;
  options.workdir = dir_;
  // Reads nothing until the test lets it (a minute at most), then everything up to the end of
  // its input: the page reaches "printed" only once docview has closed the command's input.
  const std::string printed = dir_ + "/printed";
  const std::string release = dir_ + "/release";
  options.env = {"DOCVIEW_PRINTER=|i=0; until [ -e '" + release +
                 "' ] || [ $i -ge 1200 ]; do sleep 0.05; i=$((i + 1)); done; cat >'" + printed +
                 ".part'; mv '" + printed + ".part' '" + printed + "'"};
  PtyTerminal t(program_, {}, options);
  ASSERT_NO_FATAL_FAILURE(PrintToThePause(t));
  t.Send("n");
  // The reader takes the next key while the command has not read a byte yet.
  t.Send("\x1b[B");
  EXPECT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 24"; }, 10s)) << t.ScreenText();
  EXPECT_EQ(t.ScreenText().find("PRINTER NOT READY"), std::string::npos) << t.ScreenText();
  ExpectOneCommandRunning(t, "the command");
  std::ofstream(release).put('\n');
  ExpectNoChildLeft(t);
  EXPECT_EQ(ReadFile(printed), FirstPage());
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectTerminalRestored(t, true);
}

TEST_F(PausedPrint, NoAtThePauseReportsACommandThatHasFailedByThen) {
  PtyOptions options;
  options.workdir = dir_;
  // Takes exactly page 1 and fails, before the pause is answered.
  options.env = {"DOCVIEW_PRINTER=|head -c " + std::to_string(FirstPage().size()) +
                 " >/dev/null; exit 3"};
  PtyTerminal t(program_, {}, options);
  ASSERT_NO_FATAL_FAILURE(PrintToThePause(t));
  ASSERT_TRUE(t.WaitFor([&] {
    const std::vector<Child> children = ChildrenOf(t.Pid());
    return children.size() == 1u && children[0].state == 'Z';
  })) << "the print command should have ended";
  t.Send("n");
  EXPECT_TRUE(t.WaitForRowText(25, "   PRINTER NOT READY    ")) << t.ScreenText();
  EXPECT_GE(t.Bells(), 1);
  EXPECT_TRUE(ChildrenOf(t.Pid()).empty()) << "the failed command should be collected";
  t.Send("\x1b[B");
  EXPECT_TRUE(t.WaitFor([&] { return t.RowTrimmed(24) == "Line 24"; })) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  ExpectTerminalRestored(t, true);
}

}  // namespace
}  // namespace dv::test
