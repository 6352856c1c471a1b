// mkdocview on the built docview: the image marker occurs once in the program, a stamped copy
// shows the new document (as plain text and in a terminal), and a faulty document is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/fresh_pty_settings.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

// RowText gives a row with its trailing blanks, so the expected text is filled up to the 80
// columns. resize counts bytes, not columns, so this fits ASCII text; rows with characters such as
// ü or ░ are compared through RowTrimmed instead. A text longer than 80 bytes would be cut.
std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

class MkdocviewTerminal : public StampedDocviewTest {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs mkdocview in a terminal; its messages are every byte it wrote there.
  int RunTool(const std::vector<std::string>& args, std::string& shown) {
    PtyTerminal t(BinPath("mkdocview"), args);
    // A failed start is recorded with EXPECT, since ASSERT returns without a value and cannot be
    // used in a function that returns int.
    EXPECT_TRUE(t.Started());
    const int code = t.WaitExit();
    // Read after the exit, so that the messages are complete. The terminal turns each "\n" the
    // tool writes into "\r\n", which is why the expected messages in the tests end that way.
    shown = t.Output();
    return code;
  }
};

TEST_F(MkdocviewTerminal, BuiltDocviewHoldsTheImageMarkerOnce) {
  const std::string program = ReadFile(BinPath("docview"));
  ASSERT_FALSE(program.empty());
  const std::size_t first = program.find("ZZZZZ");
  ASSERT_NE(first, std::string::npos);
  // The second search starts one byte on, not five, so a run of six Z, which holds the marker
  // twice, fails as well.
  EXPECT_EQ(program.find("ZZZZZ", first + 1), std::string::npos);
  // Three bytes before the marker are read below; with a smaller position the unsigned subtraction
  // would wrap round.
  ASSERT_GE(first, 3u);
  EXPECT_EQ(program[first - 1], 5);  // the marker's length byte
  // The document's length is stored low byte first, just before the marker's length byte: 0x34
  // 0x12 gives 0x34 + 256 * 0x12 = 4660. The casts matter where char is signed, as a byte of 0x80
  // or more would otherwise count as negative.
  const unsigned docLength = static_cast<std::uint8_t>(program[first - 3]) +
                             256u * static_cast<std::uint8_t>(program[first - 2]);
  EXPECT_GE(docLength, 2u);
  EXPECT_LE(docLength, 10000u);
}

TEST_F(MkdocviewTerminal, ShippedDocviewWritesItsManualWhenOutputIsNoTerminal) {
  PtyOptions options;
  options.stdoutFile = Path("manual.txt");
  PtyTerminal t(BinPath("docview"), {}, options);
  ASSERT_TRUE(t.Started());
  EXPECT_EQ(t.WaitExit(), 0);
  const std::string text = ReadFile(Path("manual.txt"));
  EXPECT_NE(text.find("DOCVIEW, a reader for the one document built into it\n"), std::string::npos);
  EXPECT_NE(text.find("        1. Moving through the text\n"), std::string::npos);
  // The plain text must hold neither the carriage returns that end stored lines nor the 0x0F byte
  // that stands between a link's key and its target line.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\x0F'), std::string::npos);
}

TEST_F(MkdocviewTerminal, PlainTextWriteFailureEndsWithCodeOne) {
  PtyOptions options;
  // On Linux each write to /dev/full fails with ENOSPC, which gives the "No space left on device"
  // looked for below. The message itself goes to the terminal, not to the redirected output, so it
  // can still be read.
  options.stdoutFile = "/dev/full";
  PtyTerminal t(BinPath("docview"), {}, options);
  ASSERT_TRUE(t.Started());
  EXPECT_EQ(t.WaitExit(), 1);
  EXPECT_NE(t.Output().find("docview: cannot write the document: No space left on device"),
            std::string::npos)
      << t.Output();
}

TEST_F(MkdocviewTerminal, StampedProgramShowsTheNewDocument) {
  {
    std::ofstream doc(Path("mine.txt"), std::ios::binary);
    // The doubled backslashes put the escapes into the file as text, four characters such as \x06,
    // and mkdocview turns them into single bytes. In "1\x0F5" the 1 is the key to press and the 5
    // after the escape is the body line it leads to.
    doc << "fMy own manual\n"
           "First line, with \\x06bold\\x05 text.\n"
           "\tGr\u00FC\u00DFe \u2591\n"
           "Go to 1\\x0F5 the end.\n"
           "\n"
           "The last line.\n";
  }
  std::string shown;
  ASSERT_EQ(RunTool({Path("mine.txt"), "-o", Path("mine")}, shown), 0) << shown;
  // The five body lines leave out the header line and count the empty one. The 89 bytes are 15 +
  // 30 + 9 + 19 + 1 + 15, line by line, with one byte for each line end, each escape, the tab and
  // each of ü, ß and ░, although those three take more in the UTF-8 source.
  EXPECT_EQ(shown, Path("mine.txt") + ": the first line is a header line: \"f\" (printing to the "
                   "printer or a file), title \"My own manual\"; 5 body lines, 1 link, 1 menu "
                   "entry; 89 of 9999 bytes used\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(Path("mine").c_str(), &st), 0);
  // The stamped copy has to be executable, because both blocks below start it directly. The mask
  // removes the file type bits from the mode.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  {
    SCOPED_TRACE("output not a terminal");
    PtyOptions options;
    options.stdoutFile = Path("mine.out");
    PtyTerminal t(Path("mine"), {}, options);
    ASSERT_TRUE(t.Started());
    EXPECT_EQ(t.WaitExit(), 0);
    EXPECT_EQ(ReadFile(Path("mine.out")),
              "First line, with bold text.\n"
              "        Gr\u00FC\u00DFe \u2591\n"
              "Go to 1 the end.\n"
              "\n"
              "The last line.\n");
  }
  {
    SCOPED_TRACE("in a terminal");
    PtyOptions options;
    options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
    PtyTerminal t(Path("mine"), {}, options);
    ASSERT_TRUE(t.Started());
    // The first frame may arrive in pieces: wait for all of it.
    ASSERT_TRUE(t.WaitFor([&] {
      // Row 1 is the title and the text begins on row 2, so the second body line stands on row 3.
      // The text area is rows 2 to 24, which makes the 23 on row 25. Rows 1 and 2 are read below
      // without another wait.
      return t.RowTrimmed(3) == "        Gr\u00FC\u00DFe \u2591" &&
             t.RowTrimmed(25).find("  23") != std::string::npos;
    })) << t.ScreenText();
    EXPECT_EQ(t.RowText(1), Pad("My own manual"));
    EXPECT_EQ(t.RowText(2), Pad("First line, with bold text."));
    t.Send("1");  // the link to line 5, which becomes the top line
    EXPECT_TRUE(t.WaitForRowText(2, "The last line.")) << t.ScreenText();
    t.Send("\x1b");
    EXPECT_EQ(t.WaitExit(), 0);
  }
}

TEST_F(MkdocviewTerminal, FaultyDocumentIsRefusedWithItsLine) {
  {
    std::ofstream doc(Path("bad.txt"), std::ios::binary);
    doc << "fTitle\nfine\n" << std::string(81, 'w') << "\nsee 2\\x0F40\n";
  }
  std::string shown;
  EXPECT_EQ(RunTool({Path("bad.txt"), "-o", Path("bad")}, shown), 1);
  EXPECT_NE(shown.find(Path("bad.txt") + ":3: line is 81 columns wide; at most 80 fit"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find(":4: warning: menu entry 1 (Alt-1) points to line 40"), std::string::npos)
      << shown;
  EXPECT_FALSE(fs::exists(Path("bad")));
}

TEST_F(MkdocviewTerminal, ViewShowsTheDocumentAndLeavesNoReaderBehind) {
  {
    std::ofstream doc(Path("view.txt"), std::ios::binary);
    // Here the link names its target: \1[last] shows as the key 1 and leads to the line marked
    // \#[last], so no line number has to be counted.
    doc << "fViewed at once\n\\1[last] to the last line\n\n\\#[last]The last line.\n";
  }
  // A temporary folder of the test's own, so that whatever is found in it comes from this run and
  // can be counted.
  fs::create_directory(Path("tmp"));
  PtyOptions options;
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR=", "TMPDIR=" + Path("tmp")};
  PtyTerminal t(BinPath("mkdocview"), {"--view", Path("view.txt")}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForRowText(1, "Viewed at once")) << t.ScreenText();
  EXPECT_TRUE(t.WaitForRowText(2, "1 to the last line")) << t.ScreenText();
  // The private copy exists only while it runs.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("tmp")), fs::directory_iterator()), 1);
  t.Send("1");
  EXPECT_TRUE(t.WaitForRowText(2, "The last line.")) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

// The pid of the one child of a process, or 0 while it has none.
pid_t OnlyChildOf(pid_t parent) {
  // The main thread's id equals the process id, hence the same number twice in the path. If the
  // file cannot be opened or is empty, the read fails and child is 0.
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

TEST_F(MkdocviewTerminal, ViewOfAReaderKilledFromOutsideGivesTheTerminalBack) {
  {
    std::ofstream doc(Path("view.txt"), std::ios::binary);
    doc << "fKilled while shown\nsome text\n";
  }
  PtyOptions options;
  // The terminal type is fixed because the last check looks for an xterm sequence.
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR=", "TERM=xterm-256color"};
  PtyTerminal t(BinPath("mkdocview"), {"--view", Path("view.txt")}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForRowText(1, "Killed while shown")) << t.ScreenText();
  ASSERT_TRUE(t.AltScreen());
  termios running{};
  ASSERT_EQ(::tcgetattr(t.MasterFd(), &running), 0);
  // Shows that the reader really changed the line settings; without this the comparison after the
  // kill would prove nothing.
  ASSERT_EQ(running.c_lflag & ICANON, 0u);  // the reader's raw line
  const pid_t reader = OnlyChildOf(t.Pid());
  // This must stop the test on 0: kill with pid 0 would send SIGKILL to the test's own process
  // group.
  ASSERT_GT(reader, 0);
  // SIGKILL cannot be caught, so the reader has no chance to clean up and its parent, mkdocview,
  // has to restore the terminal.
  ASSERT_EQ(::kill(reader, SIGKILL), 0);
  // The shell's convention for a child ended by a signal: 128 + 9 = 137.
  EXPECT_EQ(t.WaitExit(), 128 + SIGKILL);
  t.Pump(std::chrono::milliseconds(100));
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  termios after{};
  // On Linux the master side reports the line settings of the terminal side, so they can still be
  // read after the programs on it have ended.
  ASSERT_EQ(::tcgetattr(t.MasterFd(), &after), 0);
  const termios fresh = FreshPtySettings();
  EXPECT_EQ(after.c_lflag, fresh.c_lflag);
  EXPECT_EQ(after.c_iflag, fresh.c_iflag);
  EXPECT_EQ(after.c_oflag, fresh.c_oflag);
  EXPECT_NE(t.Output().find("mkdocview: the reader was ended by signal 9"), std::string::npos) << t.Output();
  // xterm's saved private modes are restored, not left on.
  EXPECT_NE(t.Output().find("\x1b[?1007;1036;1039r"), std::string::npos);
}

TEST_F(MkdocviewTerminal, ViewFallsBackFromATmpdirItCannotUse) {
  {
    std::ofstream doc(Path("view.txt"), std::ios::binary);
    doc << "fShown from elsewhere\ntext\n";
  }
  PtyOptions options;
  // The folder is not created, so using it fails with "No such file or directory", the reason
  // quoted in the message below.
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR=", "TMPDIR=" + Path("missing")};
  PtyTerminal t(BinPath("mkdocview"), {"--view", Path("view.txt")}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForRowText(1, "Shown from elsewhere")) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  EXPECT_NE(t.Output().find("mkdocview: the reader could not run from " + Path("missing") +
                            ": No such file or directory; it ran from /tmp"),
            std::string::npos)
      << t.Output();
}

// A folder mounted noexec, made in a mount namespace of its own (skipped where the system
// allows none): the reader runs from the next folder, and where every folder forbids it the
// message names them and the setting to change.
class ViewOnNoexec : public MkdocviewTerminal {
 protected:
  // Runs `mkdocview --view` on the document, after mounting a noexec file system over each
  // folder named. The document, mkdocview and its docview are opened first and used through
  // descriptors 3, 4 and 5, since the mounts may hide their folders (a build under /tmp).
  std::unique_ptr<PtyTerminal> Start(const std::vector<std::string>& noexec, const std::string& tmpdir) {
    // With sh -c, the arguments after the script become $0, $1 and $2: the document, mkdocview and
    // docview, in the order Start passes them. Exit code 99 sets a failed preparation apart from
    // the codes 0 and 1 the tests expect of mkdocview.
    std::string script = "exec 3<\"$0\" 4<\"$1\" 5<\"$2\" || exit 99; ";
    for (const std::string& folder : noexec)
      script += "mount -t tmpfs -o noexec tmpfs " + folder + " || exit 99; ";
    // exec replaces the shell, so the exit code the test sees is mkdocview's own.
    script += "exec /proc/self/fd/4 --reader /dev/fd/5 --view /dev/fd/3";
    PtyOptions options;
    options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR=", "TMPDIR=" + tmpdir, "XDG_RUNTIME_DIR="};
    // -r maps the user to root in a new user namespace, which allows mounting without privileges,
    // and -m keeps the mounts in a mount namespace that goes away with its processes.
    return std::make_unique<PtyTerminal>(
        "/usr/bin/unshare", std::vector<std::string>{"-rm", "sh", "-c", script, Path("view.txt"), BinPath("mkdocview"),
                                 BinPath("docview")},
        options);
  }

  void SetUp() override {
    std::ofstream doc(Path("view.txt"), std::ios::binary);
    doc << "fShown despite noexec\ntext\n";
    fs::create_directory(Path("noexec"));
    // Tries the same kind of mount once. It lives in the probe's own namespace, so the folder is
    // an ordinary one again when the test body runs.
    PtyTerminal probe("/usr/bin/unshare", {"-rm", "mount", "-t", "tmpfs", "-o", "noexec", "tmpfs", Path("noexec")});
    // A skip in SetUp keeps the test body from running.
    if (!probe.Started() || probe.WaitExit() != 0) GTEST_SKIP() << "no mount namespace here";
  }
};

TEST_F(ViewOnNoexec, ReaderRunsFromTheNextFolderAndSaysWhy) {
  // The folder is both mounted noexec and named by TMPDIR, so the first attempt to run the reader
  // fails with "Permission denied"; /tmp is left as it is for the second.
  const std::unique_ptr<PtyTerminal> t = Start({Path("noexec")}, Path("noexec"));
  ASSERT_TRUE(t->Started());
  ASSERT_TRUE(t->WaitForRowText(1, "Shown despite noexec")) << t->ScreenText() << t->Output();
  t->Send("\x1b");
  EXPECT_EQ(t->WaitExit(), 0);
  EXPECT_NE(t->Output().find("mkdocview: the reader could not run from " + Path("noexec") +
                             ": Permission denied; it ran from /tmp"),
            std::string::npos)
      << t->Output();
}

TEST_F(ViewOnNoexec, NoFolderToRunFromIsReportedWithTheSettingToChange) {
  // With both folders noexec there is nowhere left to run. The message lists the folder from
  // TMPDIR first and then /tmp. No screen is awaited, as the reader does not get to show one.
  const std::unique_ptr<PtyTerminal> t = Start({"/tmp", "/var/tmp"}, "/var/tmp");
  ASSERT_TRUE(t->Started());
  EXPECT_EQ(t->WaitExit(), 1);
  EXPECT_NE(t->Output().find("mkdocview: the temporary reader could not run (/var/tmp: Permission "
                             "denied, /tmp: Permission denied); set TMPDIR to a folder where programs may run (one not "
                             "mounted noexec)"),
            std::string::npos)
      << t->Output();
}

TEST_F(MkdocviewTerminal, BuiltDocviewCutShortAfterItsImageIsRefused) {
  const std::string program = ReadFile(BinPath("docview"));
  const std::size_t marker = program.find("ZZZZZ");
  ASSERT_NE(marker, std::string::npos);
  {
    std::ofstream cut(Path("cut"), std::ios::binary);
    // The copy still holds the marker and ends 10024 bytes after its start: for a marker at 50000
    // it is 60024 bytes long. substr takes no more than there is, so the built program must be
    // longer than that for the copy to be short. Both streams close with the block, which writes
    // the files out before the tool reads them.
    cut << program.substr(0, marker - 4 + 10012 + 16);
    std::ofstream doc(Path("doc.txt"), std::ios::binary);
    doc << "text\n";
  }
  std::string shown;
  EXPECT_EQ(RunTool({"--reader", Path("cut"), Path("doc.txt"), "-o", Path("out")}, shown), 1);
  EXPECT_NE(shown.find(Path("cut") + " is cut short"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(Path("out")));
  // The whole program is accepted, and its document comes back out.
  EXPECT_EQ(RunTool({"--reader", BinPath("docview"), Path("doc.txt"), "-o", Path("out")}, shown), 0) << shown;
  // Without -o the extracted text goes to the terminal, so it is found in the tool's output.
  EXPECT_EQ(RunTool({"--extract", Path("out")}, shown), 0) << shown;
  EXPECT_NE(shown.find("text\r\n"), std::string::npos) << shown;
}

TEST_F(MkdocviewTerminal, MarkdownReadmeBecomesAReaderInOneCommand) {
  {
    std::ofstream doc(Path("README.md"), std::ios::binary);
    doc << "# Trip notes\n\n- [Packing](#packing)\n- [The route](#the-route)\n\n"
           "## Packing\nTake *warm* socks, **a map** and `tea`.\n\n"
           "| Day | Km |\n|-----|---:|\n| one | 12 |\n\n## The route\nNorth along the river.\n";
  }
  std::string shown;
  ASSERT_EQ(RunTool({Path("README.md"), "-o", Path("readme")}, shown), 0) << shown;
  PtyOptions options;
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
  PtyTerminal t(Path("readme"), {}, options);
  ASSERT_TRUE(t.Started());
  // The list items become links with keys in their order, so the second one gets 2.
  ASSERT_TRUE(t.WaitForRowText(3, "  \u25A0 2 The route")) << t.ScreenText();
  EXPECT_EQ(t.RowTrimmed(1), "Trip notes");
  EXPECT_EQ(t.RowTrimmed(2), "  \u25A0 1 Packing");
  EXPECT_EQ(t.RowTrimmed(8), "Take warm socks, a map and tea.");
  EXPECT_EQ(t.RowTrimmed(11), "\u2502 Day \u2502 Km \u2502");
  t.Send("2");  // the link to the second heading
  EXPECT_TRUE(t.WaitForRowText(2, "The route")) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
  // What the reader holds comes back as a text source, which stamps the same reader again.
  ASSERT_EQ(RunTool({"--extract", Path("readme"), "-o", Path("readme.txt")}, shown), 0) << shown;
  const std::string source = ReadFile(Path("readme.txt"));
  EXPECT_NE(source.find("\\1[packing] Packing"), std::string::npos) << source;
  ASSERT_EQ(RunTool({Path("readme.txt"), "-o", Path("again")}, shown), 0) << shown;
  // Whole files are compared, so stamping must be repeatable: anything in the program that changed
  // from run to run, or depended on the name of the source, would fail here.
  EXPECT_EQ(ReadFile(Path("again")), ReadFile(Path("readme")));
}

TEST_F(MkdocviewTerminal, MarkdownReadmeOverTenKilobytesBecomesAReader) {
  std::string md = "# Big project\n\n";
  // Each link's target is the heading's text in lower case with a hyphen for the space: "Section
  // 3" is reached by #section-3.
  for (int s = 1; s <= 6; ++s) md += "- [Section " + std::to_string(s) + "](#section-" + std::to_string(s) + ")\n";
  for (int s = 1; s <= 6; ++s) {
    md += "\n## Section " + std::to_string(s) + "\n\n";
    for (int p = 0; p < 14; ++p)
      md += "A paragraph of section " + std::to_string(s) + " that says what the project does, "
            "in words enough to fill more than one line of the reader's screen.\n\n";
  }
  // The test has a point only above this size. The 6 * 14 = 84 paragraphs of 126 bytes make 10584
  // bytes by themselves; shorten them and this check stops the test.
  ASSERT_GT(md.size(), 10000u);
  {
    std::ofstream doc(Path("BIG.md"), std::ios::binary);
    doc << md;
  }
  std::string shown;
  ASSERT_EQ(RunTool({Path("BIG.md"), "-o", Path("big")}, shown), 0) << shown;
  EXPECT_NE(shown.find("6 links, 6 menu entries"), std::string::npos) << shown;
  PtyOptions options;
  options.env = {"DOCVIEW_ADAPTER=vga", "NO_COLOR="};
  PtyTerminal t(Path("big"), {}, options);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitForRowText(1, "Big project")) << t.ScreenText();
  t.Send("6");  // the last section, far past the first 9999 bytes
  EXPECT_TRUE(t.WaitForRowText(2, "Section 6")) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
}  // namespace dv::test
