// The command lines docview and advert answer before the terminal is opened: --help and
// --version, and advert's usage error for anything else.
#include "reader/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "advert/advert_arguments.h"
#include "docview_version.h"

namespace dv {
namespace {

using Args = std::vector<std::string_view>;

TEST(VersionText, IsTheProjectVersionWithTheCommitWhereThereIsOne) {
  // regex_match needs the whole text to fit, so a version such as 1.2.3 passes, and so does 1.2.3
  // followed by a blank and twelve lower-case hex digits in parentheses, but nothing may trail
  // either form.
  EXPECT_TRUE(std::regex_match(DOCVIEW_VERSION, std::regex(R"(\d+\.\d+\.\d+( \([0-9a-f]{12}\))?)")))
      << DOCVIEW_VERSION;
}

TEST(DocviewCommandLine, HelpIsTheUsageNamingEveryArgumentAndSetting) {
  const std::optional<std::string> text = DocviewInfoText(Args{"--help"});
  // An assertion rather than an expectation, because the lines below dereference the optional.
  ASSERT_TRUE(text);
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(text->rfind("Usage: docview [SCHEME]\n", 0), 0u) << *text;
  for (const char* word : {"0 to 18", "--help", "--version", "plain text", "DOCVIEW_ADAPTER",
                           "NO_COLOR", "DOCVIEW_PRINTER", "DOCVIEW_PRINTER='|lpr'", "/dev/lp0",
                           "DOCVIEW_BAUD",
                           "PRINTER NOT READY"})
    EXPECT_NE(text->find(word), std::string::npos) << word;
  EXPECT_EQ(text->back(), '\n');
}

TEST(DocviewCommandLine, VersionIsTheProgramNameAndTheBuildsVersion) {
  // An empty optional compares unequal to any string, so a missing answer fails here without a
  // separate check.
  EXPECT_EQ(DocviewInfoText(Args{"--version"}), std::string("docview ") + DOCVIEW_VERSION + "\n");
}

struct ReaderArgsCase {
  // Becomes the last part of the test's name, so it must be unique in its suite and made of
  // letters and digits.
  const char* name;
  Args args;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages; without it the struct would be shown as raw bytes.
void PrintTo(const ReaderArgsCase& c, std::ostream* os) { *os << c.name; }

class DocviewReaderArguments : public ::testing::TestWithParam<ReaderArgsCase> {};

// Only the exact words, as the one argument, are answered here; the colour-scheme rule of the
// reader's start-up takes every other command line.
TEST_P(DocviewReaderArguments, AreLeftToTheReadersStartUp) {
  // No value is how the function says that the command line is not its own, which differs from an
  // empty text.
  EXPECT_EQ(DocviewInfoText(GetParam().args), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, DocviewReaderArguments,
    ::testing::Values(ReaderArgsCase{"NoArgument", {}}, ReaderArgsCase{"ASchemeNumber", {"7"}},
                      ReaderArgsCase{"ShortHelp", {"-h"}},
                      ReaderArgsCase{"UpperCaseHelp", {"--HELP"}},
                      ReaderArgsCase{"HelpWithASuffix", {"--helpx"}},
                      ReaderArgsCase{"VersionWithAValue", {"--version=1"}},
                      ReaderArgsCase{"HelpFollowedByAScheme", {"--help", "3"}},
                      ReaderArgsCase{"SchemeFollowedByVersion", {"3", "--version"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdvertCommandLine, NoArgumentRunsTheShow) {
  // An empty list is the one command line that starts the show; the cases below cover the other
  // two actions.
  EXPECT_EQ(ParseAdvertArguments({}).action, AdvertAction::Show);
}

TEST(AdvertCommandLine, HelpAndVersionWriteTheirTexts) {
  const AdvertCommand help = ParseAdvertArguments(Args{"--help"});
  EXPECT_EQ(help.action, AdvertAction::WriteText);
  EXPECT_EQ(help.text.rfind("Usage: advert\n", 0), 0u) << help.text;
  const AdvertCommand version = ParseAdvertArguments(Args{"--version"});
  EXPECT_EQ(version.action, AdvertAction::WriteText);
  EXPECT_EQ(version.text, std::string("advert ") + DOCVIEW_VERSION + "\n");
}

struct AdvertErrorCase {
  const char* name;
  Args args;
  // Where --help or --version stands beside another word, that other word is the one at fault,
  // whichever comes first: both "--help x" and "x --help" name x.
  const char* named;  // the argument the message names
};

void PrintTo(const AdvertErrorCase& c, std::ostream* os) { *os << c.name; }

class AdvertUsageError : public ::testing::TestWithParam<AdvertErrorCase> {};

TEST_P(AdvertUsageError, IsOneLineNamingTheArgument) {
  const AdvertCommand c = ParseAdvertArguments(GetParam().args);
  EXPECT_EQ(c.action, AdvertAction::UsageError);
  // The whole message is compared, line end included. The quotes keep an empty argument visible,
  // as two quotes with nothing between them.
  EXPECT_EQ(c.text, std::string("advert: unexpected argument '") + GetParam().named +
                        "'; advert takes none (see advert --help)\n");
}

// A single --help or --version is absent here because it is answered with a text; the same word
// given twice is an error.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, AdvertUsageError,
    ::testing::Values(AdvertErrorCase{"ANumber", {"5"}, "5"},
                      AdvertErrorCase{"ShortHelp", {"-h"}, "-h"},
                      AdvertErrorCase{"EmptyArgument", {""}, ""},
                      AdvertErrorCase{"HelpFollowedByAWord", {"--help", "x"}, "x"},
                      AdvertErrorCase{"VersionTwice", {"--version", "--version"}, "--version"},
                      AdvertErrorCase{"WordFollowedByHelp", {"x", "--help"}, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dv
