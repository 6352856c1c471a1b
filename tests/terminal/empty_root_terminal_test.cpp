// The static reader in a root that holds nothing but the reader (and the emulator, for a cross
// build's tests): it reads a terminal description from each of the folders terminfo is
// searched in, stands in its own for the common types where no folder has one, and refuses an
// unknown type with a message. Every case shows the first page in a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

#ifndef DOCVIEW_STATIC_BIN_DIR
#define DOCVIEW_STATIC_BIN_DIR DOCVIEW_BIN_DIR
#endif

// A terminal type the reader has no built-in description of, so it must come from a file.
constexpr const char* kFiledType = "screen-256color";

std::string InstalledTerminfoFile(const std::string& type) {
  for (const char* folder : {"/lib/terminfo", "/usr/share/terminfo", "/etc/terminfo"}) {
    const fs::path file = fs::path(folder) / type.substr(0, 1) / type;
    if (fs::exists(file)) return file.string();
  }
  return {};
}

// The words that enter the root: unshare's user namespace where there is one, else plain
// chroot for root itself; empty where neither is allowed.
std::vector<std::string> EnterRoot(const std::string& root) {
  if (std::system("unshare --user --map-root-user true >/dev/null 2>&1") == 0)
    return {"/usr/bin/unshare", "--user", "--map-root-user", "/usr/sbin/chroot", root};
  if (::geteuid() == 0) return {"/usr/sbin/chroot", root};
  return {};
}

class ReaderInEmptyRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string reader = std::string(DOCVIEW_STATIC_BIN_DIR) + "/docview";
    ASSERT_TRUE(fs::exists(reader)) << reader;
    fs::copy_file(reader, scratch_.Path("docview"));
    inside_ = {"/docview"};
    const std::vector<std::string> command = CommandFor(reader);
    if (command.size() > 1) {  // the emulator enters the root too, as its first program
      fs::copy_file(command.front(), scratch_.Path("emulator"));
      inside_.insert(inside_.begin(), "/emulator");
    }
    enter_ = EnterRoot(scratch_.Path());
    if (enter_.empty()) GTEST_SKIP() << "neither a user namespace nor root: cannot chroot";
  }

  // Starts the reader in the root with TERM and the given environment.
  std::unique_ptr<PtyTerminal> Start(const std::string& term, std::vector<std::string> env) {
    std::vector<std::string> args(enter_.begin() + 1, enter_.end());
    args.insert(args.end(), inside_.begin(), inside_.end());
    PtyOptions o;
    o.term = term;
    o.env = {"TERMINFO=", "TERMINFO_DIRS=", "HOME=/nowhere", "DOCVIEW_ADAPTER=vga"};
    for (std::string& e : env) o.env.push_back(std::move(e));
    return std::make_unique<PtyTerminal>(enter_.front(), args, o);
  }

  // The first page and the bar are up; Esc ends the reader cleanly.
  static void ExpectFirstPageAndQuit(PtyTerminal& t, const std::string& what) {
    ASSERT_TRUE(t.Started()) << what;
    EXPECT_TRUE(t.WaitForText("Esc: quit")) << what << "\n" << t.ScreenText();
    EXPECT_TRUE(t.WaitForText("DOCVIEW, a reader")) << what << "\n" << t.ScreenText();
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0) << what << "\n" << t.ScreenText();
  }

  ScratchFolder scratch_;
  std::vector<std::string> enter_;
  std::vector<std::string> inside_;
};

TEST_F(ReaderInEmptyRoot, ReadsTheTerminalFromEachTerminfoFolder) {
  const std::string file = InstalledTerminfoFile(kFiledType);
  ASSERT_FALSE(file.empty()) << kFiledType << " is not installed";
  struct Case {
    const char* folder;  // inside the root
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"/usr/share/terminfo", {}},
      {"/lib/terminfo", {}},
      {"/etc/terminfo", {}},
      {"/own/terminfo", {"TERMINFO=/own/terminfo"}},
      {"/more/terminfo", {"TERMINFO_DIRS=/elsewhere:/more/terminfo"}},
      {"/home/reader/.terminfo", {"HOME=/home/reader"}},
  };
  for (const Case& c : cases) {
    const fs::path folder = fs::path(scratch_.Path()) / fs::path(c.folder).relative_path();
    fs::create_directories(folder / "s");
    fs::copy_file(file, folder / "s" / kFiledType);
    auto t = Start(kFiledType, c.env);
    ExpectFirstPageAndQuit(*t, c.folder);
    fs::remove_all(folder);
  }
}

TEST_F(ReaderInEmptyRoot, UsesItsOwnDescriptionsWhereNoFolderHasTheTerminal) {
  for (const char* term : {"xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100"}) {
    auto t = Start(term, {});
    ExpectFirstPageAndQuit(*t, term);
  }
}

TEST_F(ReaderInEmptyRoot, RefusesATerminalItKnowsNothingOfWithAMessage) {
  auto t = Start(kFiledType, {});
  ASSERT_TRUE(t->Started());
  EXPECT_TRUE(t->WaitForText("cannot use the terminal type \"screen-256color\"")) << t->ScreenText();
  EXPECT_NE(t->WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
