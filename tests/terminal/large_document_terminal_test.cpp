// The built docview with a document stored after the program: it finds the document through its
// own file, shows it on the terminal and as plain text, and refuses a damaged or cut copy with
// one line on standard error and exit code 1, before it touches the terminal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/terminal/stamped_docview.h"
#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {
namespace {

class LargeDocumentTerminal : public StampedDocviewTest {
 protected:
  // About 2 MiB: a header line, numbered lines and a last line to find.
  void SetUp() override {
    std::string doc = "fA large document\r";
    for (int n = 1; n < 120000; ++n) doc += "line " + std::to_string(n) + " of the large document\r";
    doc += "the last zebra\r";
    lines_ = 120000;
    ASSERT_NO_FATAL_FAILURE(Stamp(doc));
    ASSERT_GT(std::filesystem::file_size(program_), 2u << 20);
  }

  // A copy of the stamped program with its bytes changed by `damage`, executable.
  std::string DamagedCopy(const std::string& name, void (*damage)(std::string&)) const {
    std::string bytes = ReadFile(program_);
    damage(bytes);
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), 0755);
    return path;
  }

  int lines_ = 0;
};

TEST_F(LargeDocumentTerminal, ShowsTheFirstPageTheEndAndFindsTheLastLine) {
  PtyTerminal t(program_, {});
  ASSERT_TRUE(t.WaitForRowText(2, "line 1 of the large document")) << t.ScreenText();
  ASSERT_TRUE(t.WaitForRowText(25, "    23")) << t.ScreenText();
  t.Send("\x1b[F");  // End
  ASSERT_TRUE(t.WaitForRowText(24, "the last zebra")) << t.ScreenText();
  ASSERT_TRUE(t.WaitForRowText(25, std::to_string(lines_))) << t.ScreenText();
  t.Send("\x1b[H");  // Home
  ASSERT_TRUE(t.WaitForRowText(2, "line 1 of the large document")) << t.ScreenText();
  t.Send("fzebra\r");
  ASSERT_TRUE(t.WaitForRowText(12, "the last zebra")) << t.ScreenText();
  t.Send("\x1b");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST_F(LargeDocumentTerminal, PlainTextIsTheWholeDocument) {
  PtyOptions options;
  options.stdoutFile = dir_ + "/out.txt";
  PtyTerminal t(program_, {}, options);
  EXPECT_EQ(t.WaitExit(), 0);
  std::string want;
  for (int n = 1; n < lines_; ++n) want += "line " + std::to_string(n) + " of the large document\n";
  want += "the last zebra\n";
  EXPECT_EQ(ReadFile(options.stdoutFile), want);
}

// The message on the terminal's first rows, a line longer than 80 columns joined again.
std::string FirstLine(const PtyTerminal& t) {
  std::string line;
  for (int row = 1; row <= 25; ++row) {
    line += t.RowTrimmed(row);
    if (t.RowTrimmed(row).size() < 80) break;
  }
  return line;
}

void SetLength(std::string& b, std::uint64_t length) {
  for (int i = 0; i < 8; ++i) b[b.size() - 40 + 16 + i] = static_cast<char>(length >> (8 * i));
}

TEST_F(LargeDocumentTerminal, ADamagedOrCutCopyIsRefusedWithOneLine) {
  const std::string prefix = "docview: the document stored after the program ";
  const std::uint64_t size = std::filesystem::file_size(program_);
  struct DamageCase {
    const char* name;
    void (*damage)(std::string&);
    std::string problem;
  };
  const DamageCase cases[] = {
      {"cut short", [](std::string& b) { b.resize(b.size() - 1000); },
       "is missing: the program's file does not end with its trailer (cut short?)"},
      {"a changed byte", [](std::string& b) { b[b.size() - 100000] ^= 1; },
       "is damaged: its checksum does not match its bytes"},
      {"a length past the file", [](std::string& b) { SetLength(b, b.size() - 40); },
       "has a damaged length (" + std::to_string(size - 40) +
           (size - 40 > (16u << 20) ? " bytes; at most 16777216)" : " bytes, more than the program's file holds)")},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = DamagedCopy("damaged", c.damage);
    PtyTerminal t(copy, {});
    EXPECT_EQ(t.WaitExit(), 1);
    EXPECT_EQ(FirstLine(t), prefix + c.problem) << t.ScreenText();
    const int rows = static_cast<int>((prefix + c.problem).size() + 79) / 80;
    EXPECT_EQ(t.RowTrimmed(rows + 1), "") << "one line:\n" << t.ScreenText();
    EXPECT_FALSE(t.AltScreen());
  }
}

}  // namespace
}  // namespace dv::test
