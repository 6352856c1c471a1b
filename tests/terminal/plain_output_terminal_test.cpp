// docview with its output not a terminal checks its colour argument as on the terminal: a wrong
// one gives the usage message on standard error and exit code 2 instead of the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/pty_driver/pty_terminal.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

struct ArgumentCase {
  const char* argument;
  bool valid;
};

TEST(PlainOutput, ColourArgumentIsCheckedAsOnTheTerminal) {
  const ArgumentCase cases[] = {{"99", false}, {"19", false}, {"-1", false}, {"5x", false},
                                {"0", true},   {"18", true},  {"$A", true}};
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string pattern = ::testing::TempDir() + "dv_plain_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    PtyOptions options;
    options.stdoutFile = pattern + "/out.txt";
    PtyTerminal t(BinPath("docview"), {c.argument}, options);
    const int code = t.WaitExit();
    const std::string written = ReadFile(options.stdoutFile);
    if (c.valid) {
      EXPECT_EQ(code, 0);
      EXPECT_NE(written.find("This manual is that document."), std::string::npos);
      EXPECT_EQ(t.RowTrimmed(1), "") << "nothing on standard error";
    } else {
      EXPECT_EQ(code, 2);
      EXPECT_EQ(written, "") << "no document after a usage error";
      EXPECT_EQ(t.RowTrimmed(1), "Valid colours 0..18");
      EXPECT_EQ(t.RowTrimmed(2), "");
    }
    std::filesystem::remove_all(pattern);
  }
}

}  // namespace
}  // namespace dv::test
