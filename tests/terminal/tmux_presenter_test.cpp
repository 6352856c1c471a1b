// docview inside a real tmux for the terminal types it meets: whatever the type's description
// (256 or 8 colours, no colours, with or without an erase in colour or a multi-line scroll), the
// pages tmux shows after line and page moves are the document's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

using namespace std::chrono_literals;

std::string Run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    ::pclose(p);
  }
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The exit status the command line wrote to the file, once it is there.
bool WaitForStatus(const std::string& file, std::string& status) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    status = ReadFile(file);
    if (!status.empty() && status.back() == '\n') {
      status.pop_back();
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// One tmux server of the test's own, with one 80x25 window running a command.
class Tmux {
 public:
  explicit Tmux(const std::string& command)
      : socket_("dv_presenter_" + std::to_string(::getpid())) {
    // The pane stays after its program ends, so that its last screen can still be read.
    Do("-f /dev/null start-server \\; set-option -g remain-on-exit on \\; "
       "new-session -d -x 80 -y 25 " + Quote(command));
  }
  ~Tmux() { Do("kill-server"); }

  std::string Do(const std::string& args) const {
    return Run("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  void Keys(const std::string& keys) const { Do("send-keys -t 0 " + keys); }
  std::string Row(int row) const {
    const std::string r = std::to_string(row - 1);
    std::string line = Do("capture-pane -p -t 0 -S " + r + " -E " + r);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
  }
  // Polls the pane until the row shows the text or a generous deadline passes.
  bool WaitForRow(int row, const std::string& text) const {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      if (Row(row) == text) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
 private:
  static std::string Quote(const std::string& s) { return "'" + s + "'"; }
  std::string socket_;
};

std::string Line(int n) { return "Line " + std::to_string(n) + " of the text"; }

class TmuxPresenter : public StampedDocviewTest, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    StampedDocviewTest::SetUp();
    std::string doc = "fA hundred lines\r";
    for (int n = 1; n <= 100; ++n) doc += Line(n) + "\r";
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
  }
};

TEST_P(TmuxPresenter, LineAndPageMovesShowTheDocumentsLines) {
  const std::string statusFile = dir_ + "/status";
  Tmux tmux(std::string("TERM=") + GetParam() + " DOCVIEW_ADAPTER=vga " + program_ +
            "; echo $? >" + statusFile);
  ASSERT_TRUE(tmux.WaitForRow(24, Line(23))) << tmux.Do("capture-pane -p -t 0");
  EXPECT_EQ(tmux.Row(2), Line(1));
  tmux.Keys("Down Down Down");
  ASSERT_TRUE(tmux.WaitForRow(24, Line(26))) << tmux.Do("capture-pane -p -t 0");
  EXPECT_EQ(tmux.Row(2), Line(4));
  EXPECT_EQ(tmux.Row(12), Line(14));
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitForRow(24, Line(25))) << tmux.Do("capture-pane -p -t 0");
  EXPECT_EQ(tmux.Row(2), Line(3));
  tmux.Keys("NPage");
  ASSERT_TRUE(tmux.WaitForRow(24, Line(47))) << tmux.Do("capture-pane -p -t 0");
  EXPECT_EQ(tmux.Row(2), Line(25));
  EXPECT_EQ(tmux.Row(1).find("A hundred lines") != std::string::npos, true) << tmux.Row(1);
  EXPECT_NE(tmux.Row(25).find("Esc: quit"), std::string::npos) << tmux.Row(25);
  tmux.Keys("Escape");
  std::string status;
  ASSERT_TRUE(WaitForStatus(statusFile, status)) << tmux.Do("capture-pane -p -t 0");
  EXPECT_EQ(status, "0");
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, TmuxPresenter,
                         testing::Values("xterm-256color", "xterm", "screen", "linux", "vt100"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The type that cannot place the cursor is refused inside tmux too, with exit code 1.
TEST_F(StampedDocviewTest, DumbTerminalInsideTmuxIsRefused) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_NO_FATAL_FAILURE(Stamp("fA line\rLine 1\r"));
  const std::string errors = dir_ + "/errors";
  const std::string statusFile = dir_ + "/status";
  Tmux tmux("TERM=dumb " + program_ + " 2>" + errors + "; echo $? >" + statusFile);
  std::string status;
  ASSERT_TRUE(WaitForStatus(statusFile, status));
  EXPECT_EQ(status, "1");
  EXPECT_EQ(ReadFile(errors),
            "docview: cannot use the terminal type \"dumb\": it cannot place the cursor\n");
}

}  // namespace
}  // namespace dv::test
