// The built programs' --help and --version, written to a file or to the terminal without any
// terminal set-up; advert's usage error; docview's other single arguments stay colour schemes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "docview_version.h"
#include "tools/pty_driver/pty_terminal.h"
#include "tests/support/scratch_folder.h"
#include "tests/terminal/stamped_docview.h"

namespace dv::test {
namespace {

// What a terminal in its usual mode shows for the text: each line end as CR LF.
std::string OnTerminal(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct ArgumentCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int exitCode;
  std::string stdoutStart;  // what standard output begins with
  bool stdoutWhole;         // and whether that is all of it
  std::string stderrText;   // all of standard error
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

const std::string kDocviewVersion = std::string("docview ") + DOCVIEW_VERSION + "\n";
const std::string kAdvertVersion = std::string("advert ") + DOCVIEW_VERSION + "\n";

const ArgumentCase kCases[] = {
    {"DocviewHelp", "docview", {"--help"}, 0, "Usage: docview [SCHEME]\n", false, ""},
    {"DocviewVersion", "docview", {"--version"}, 0, kDocviewVersion, true, ""},
    {"AdvertHelp", "advert", {"--help"}, 0, "Usage: advert\n", false, ""},
    {"AdvertVersion", "advert", {"--version"}, 0, kAdvertVersion, true, ""},
    {"AdvertWithANumber",
     "advert",
     {"5"},
     2,
     "",
     true,
     "advert: unexpected argument '5'; advert takes none (see advert --help)\n"},
    {"AdvertWithHelpAndMore",
     "advert",
     {"--help", "-v"},
     2,
     "",
     true,
     "advert: unexpected argument '-v'; advert takes none (see advert --help)\n"},
};

class ProgramArguments : public StampedDocviewTest,
                         public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ProgramArguments, AnswerOnStandardOutputWhenItIsAFile) {
  const ArgumentCase& c = GetParam();
  PtyOptions options;
  options.stdoutFile = dir_ + "/out.txt";
  PtyTerminal t(BinPath(c.program), c.args, options);
  ASSERT_TRUE(t.Started());
  EXPECT_EQ(t.WaitExit(), c.exitCode);
  const std::string out = ReadFile(options.stdoutFile);
  EXPECT_EQ(c.stdoutWhole ? out : out.substr(0, c.stdoutStart.size()), c.stdoutStart) << out;
  EXPECT_EQ(t.Output(), OnTerminal(c.stderrText));  // standard error is the terminal
}

// Nothing but the text reaches the terminal: no alternate screen, no colours, no cursor moves.
TEST_P(ProgramArguments, WriteOnlyTheirTextToATerminal) {
  const ArgumentCase& c = GetParam();
  PtyTerminal t(BinPath(c.program), c.args);
  ASSERT_TRUE(t.Started());
  EXPECT_EQ(t.WaitExit(), c.exitCode);
  const std::string expected = OnTerminal(c.stdoutStart + c.stderrText);
  EXPECT_EQ(t.Output().substr(0, expected.size()), expected);
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << t.Output();
  EXPECT_FALSE(t.AltScreen());
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ProgramArguments, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DocviewSchemeArgument : public ::testing::TestWithParam<std::string> {};

// Words close to --help and --version are still colour-scheme arguments, and not valid ones.
TEST_P(DocviewSchemeArgument, NearMissOfHelpOrVersionIsARejectedScheme) {
  PtyTerminal t(BinPath("docview"), {GetParam()});
  ASSERT_TRUE(t.Started());
  EXPECT_EQ(t.WaitExit(), 2);
  EXPECT_NE(t.ScreenText().find("Valid colours 0..18"), std::string::npos) << t.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Words, DocviewSchemeArgument,
                         ::testing::Values("-h", "--HELP", "--helpx", "--version=1", "-V"),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : info.param)
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return "Word" + name;
                         });

}  // namespace
}  // namespace dv::test
