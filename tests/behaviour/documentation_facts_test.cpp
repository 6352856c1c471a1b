// The numbers the README, the man pages and the built-in manual state (the smallest terminal,
// a document's capacity, exit codes, what an input field takes) are the programs' own: each is read from the code here,
// and every place a document states it must agree.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image/document_image.h"
#include "image/image_check.h"
#include "image/mkdocview_cli.h"
#include "platform/signal_exit.h"
#include "platform/terminal/presenter.h"
#include "viewer/viewer_state.h"

namespace dv::test {
namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(DOCVIEW_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Blanks and line ends folded into single blanks, so a phrase may be broken across lines.
std::string Folded(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

// A man page's words: comment lines dropped, macro names and font changes taken away, the
// escaped characters as themselves.
std::string ManPageWords(const std::string& roff) {
  std::string text = std::regex_replace(roff, std::regex(R"((^|\n)\.\\".*)"), "$1");
  text = std::regex_replace(text, std::regex(R"((^|\n)\.[A-Za-z]+ ?)"), "$1");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\\(aq)"), "'");
  text = std::regex_replace(text, std::regex(R"(\\\((lq|rq))"), "\"");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\~)"), " ");
  text = std::regex_replace(text, std::regex(R"(\\[&c])"), "");
  text = std::regex_replace(text, std::regex(R"(")"), "");
  return Folded(text);
}

// The manual's words: its style escapes taken away.
std::string ManualWords(const std::string& source) {
  return Folded(std::regex_replace(source, std::regex(R"(\\[bBuUiI])"), ""));
}

// The smallest terminal docview draws its screen on, found from the program's own test.
std::string SmallestTerminal() {
  int columns = 1;
  while (TooSmallForScreen(columns, 1000)) ++columns;
  int rows = 1;
  while (TooSmallForScreen(1000, rows)) ++rows;
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// The lowest and the highest code an input field takes, as "32x125", and the highest as itself.
std::string InputCharRange(char& highest) {
  int low = 0;
  while (!IsInputChar(static_cast<std::uint8_t>(low))) ++low;
  int high = 255;
  while (!IsInputChar(static_cast<std::uint8_t>(high))) --high;
  highest = static_cast<char>(high);
  return std::to_string(low) + "x" + std::to_string(high);
}

// mkdocview's exit code for the arguments.
std::string MkdocviewExit(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return std::to_string(RunMkdocview(args, "", out, err));
}

struct Fact {
  const char* what;
  const char* document;  // README.md, man/NAME.1 or image/sample_document.txt
  const char* pattern;   // its captures, joined by "x", give the number stated
  std::string value;     // the program's own; alternatives apart by '|'
};

TEST(DocumentationFacts, EveryNumberStatedIsTheProgramsOwn) {
  const std::string smallest = SmallestTerminal();
  // Every document capacity the image layouts have, apart by '|'.
  const std::string capacity =
      std::to_string(kMaxDocumentBytes) + "|" + std::to_string(kMaxStoredDocumentBytes);
  const std::string storedMiB = std::to_string(kMaxStoredDocumentBytes >> 20);
  const std::string ctrlC = std::to_string(ExitCodeForSignal(SIGINT));
  const std::string closedPipe = std::to_string(ExitCodeForSignal(SIGPIPE));
  const std::string hangUp = std::to_string(ExitCodeForSignal(SIGHUP));
  const std::string terminated = std::to_string(ExitCodeForSignal(SIGTERM));
  const std::string written = MkdocviewExit({"--version"});
  const std::string failed = MkdocviewExit({"--check", "/nonexistent/document.txt"});
  const std::string usage = MkdocviewExit({"--no-such-option"});
  char highest = 0;
  const std::string inputChars = InputCharRange(highest);
  const std::string findLength = std::to_string(kSearchTextMax);
  const std::vector<Fact> facts = {
      {"smallest terminal", "README.md", R"((\d+)x(\d+) or larger)", smallest},
      {"smallest terminal", "README.md", R"([Bb]elow (\d+)x(\d+))", smallest},
      {"smallest terminal", "man/docview.1", R"(at least (\d+)x(\d+))", smallest},
      {"smallest terminal", "image/sample_document.txt", R"(at least (\d+) columns and (\d+) rows)", smallest},
      {"capacity", "README.md", R"(1 to (\d+) document bytes)", capacity},
      {"capacity", "README.md", R"(\d+ of (\d+) bytes used)", capacity},
      {"capacity", "man/mkdocview.1", R"((?:1 to|at most) (\d+) (?:document )?bytes)", capacity},
      {"capacity", "man/mkdocview.1", R"(bytes used of (\d+))", capacity},
      {"capacity", "image/sample_document.txt", R"(at most (\d+) bytes)", capacity},
      {"stored capacity", "README.md", R"(up to (\d+) MiB)", storedMiB},
      {"stored capacity", "man/mkdocview.1", R"(up to (\d+) MiB)", storedMiB},
      {"stored capacity", "image/sample_document.txt", R"(up to (\d+) MiB)", storedMiB},
      {"stored capacity", "man/mkdocview.1", R"(bytes used of \d+ \(of (\d+) for a document stored)", std::to_string(kMaxStoredDocumentBytes)},
      {"Ctrl-C", "README.md", R"(Ctrl-C ends docview with exit code (\d+))", ctrlC},
      {"Ctrl-C", "man/docview.1", R"(at once, with exit status (\d+))", ctrlC},
      {"Ctrl-C", "man/docview.1", R"((\d+) Ctrl-C\.)", ctrlC},
      {"Ctrl-C", "man/advert.1", R"((\d+) Ctrl-C\.)", ctrlC},
      {"hang-up", "man/docview.1", R"((\d+) for a hang-up)", hangUp},
      {"hang-up", "man/advert.1", R"((\d+) for a hang-up)", hangUp},
      {"terminate", "man/docview.1", R"((\d+) for a terminate signal)", terminated},
      {"closed pipe", "README.md", R"(closed the pipe ends it quietly with exit code (\d+))", closedPipe},
      {"closed pipe", "man/advert.1", R"((\d+) a reader that closed the pipe)", closedPipe},
      {"closed pipe", "man/advert.1", R"((\d+) for a closed pipe)", closedPipe},
      {"mkdocview written", "man/mkdocview.1", R"((\d+) the output was written)", written},
      {"mkdocview failed", "man/mkdocview.1", R"((\d+) the document has errors)", failed},
      {"mkdocview usage", "man/mkdocview.1", R"((\d+) a usage error)", usage},
      {"mkdocview usage", "README.md", R"(Usage errors exit with code (\d+))", usage},
      {"field characters", "README.md", R"(takes the characters (\d+) to (\d+))", inputChars},
      {"field characters", "man/docview.1", R"(takes the characters (\d+) to (\d+))", inputChars},
      {"field characters", "image/sample_document.txt", R"(A field takes blank to (\S) only)", std::string(1, highest)},
      {"Find's length", "README.md", R"(Find's field and the file name's hold (\d+) characters)", findLength},
      {"Find's length", "man/docview.1", R"(Find and the file name take (\d+) characters)", findLength},
      {"Find's length", "image/sample_document.txt", R"(Type up to (\d+) characters)", findLength},
  };
  // Patterns that only guard against a number coming back ("32 for a closed pipe") may find
  // nothing; every other one must find its statement.
  const auto optional = [](const Fact& f) { return std::string(f.pattern) == R"((\d+) for a closed pipe)"; };
  for (const Fact& f : facts) {
    SCOPED_TRACE(std::string(f.what) + " in " + f.document + ": " + f.pattern);
    const std::string raw = ReadSource(f.document);
    ASSERT_FALSE(raw.empty());
    const std::string doc = f.document[0] == 'm'   ? ManPageWords(raw)
                            : f.document[0] == 'i' ? ManualWords(raw)
                                                   : Folded(raw);
    const std::regex pattern(f.pattern);
    int found = 0;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), pattern); it != std::sregex_iterator(); ++it) {
      std::string stated = (*it)[1].str();
      for (std::size_t k = 2; k < it->size(); ++k) stated += "x" + (*it)[k].str();
      EXPECT_NE(("|" + f.value + "|").find("|" + stated + "|"), std::string::npos)
          << it->str() << " states " << stated << ", not " << f.value;
      ++found;
    }
    if (!optional(f)) {
      EXPECT_GT(found, 0);
    }
  }
}

// No document gives the old minimum of 80x25 or a line count as the capacity.
TEST(DocumentationFacts, NoDocumentStatesAWrongMinimumOrCapacity) {
  for (const char* document : {"README.md", "man/docview.1", "man/mkdocview.1", "man/advert.1",
                               "image/sample_document.txt"}) {
    SCOPED_TRACE(document);
    const std::string raw = ReadSource(document);
    const std::string doc = document[0] == 'm' ? ManPageWords(raw) : ManualWords(raw);
    for (const char* wrong : {"needs 80 columns and 25 rows", "at least 80 columns and 25 rows",
                              "must be 80x25", "80x25 or larger", "needs an 80x25", "6998 lines of"})
      EXPECT_EQ(doc.find(wrong), std::string::npos) << wrong;
  }
}

// The Debian packages the README names for each make target are the ones the set-up script
// installs for it: the script's lists (name=(...)) and, per set, the lists it joins.
TEST(DocumentationFacts, ReadmeNamesExactlyThePackagesTheSetUpInstalls) {
  const std::regex word(R"([a-z0-9][a-z0-9+.:-]+)");
  const auto words = [&](const std::string& text) {
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
      out.insert(it->str());
    out.erase("and");
    return out;
  };
  const std::string script = ReadSource("scripts/setup.sh");
  std::map<std::string, std::set<std::string>> lists;
  const std::regex list(R"((?:^|\n)([a-z0-9_]+)=\(([^)]*)\))");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), list); it != std::sregex_iterator(); ++it)
    lists[(*it)[1].str()] = words((*it)[2].str());
  // Each set, as its case line joins the lists: "  build) packages=("${build[@]}") ;;".
  std::map<std::string, std::set<std::string>> sets;
  const std::regex joined(R"(\n +([a-z0-9]+)\) packages=\(([^)]*)\))");
  const std::regex part(R"(\$\{([a-z0-9_]+)\[@\]\})");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), joined); it != std::sregex_iterator(); ++it) {
    const std::string parts = (*it)[2].str();
    std::set<std::string>& set = sets[(*it)[1].str()];
    for (auto p = std::sregex_iterator(parts.begin(), parts.end(), part); p != std::sregex_iterator(); ++p) {
      ASSERT_TRUE(lists.count((*p)[1].str())) << (*p)[1].str();
      const std::set<std::string>& some = lists[(*p)[1].str()];
      set.insert(some.begin(), some.end());
    }
  }
  ASSERT_EQ(sets.size(), 4u);
  const std::string readme = Folded(ReadSource("README.md"));
  const std::pair<const char*, const char*> bullets[] = {
      {"build", "- `make build`, `make run`, `make install`: "},
      {"package", "- `make package`: "},
      {"test", "- `make test` (and `make fuzz`, `make bench`, `make screenshots`): "},
      {"aarch64", "- `make test-aarch64`: "},
  };
  for (const auto& [set, lead] : bullets) {
    SCOPED_TRACE(set);
    ASSERT_FALSE(sets[set].empty());
    const std::size_t from = readme.find(lead);
    ASSERT_NE(from, std::string::npos) << lead;
    const std::size_t start = from + std::string(lead).size();
    const std::size_t to = readme.find(". ", start);
    EXPECT_EQ(words(readme.substr(start, to - start)), sets[set]);
  }
}

}  // namespace
}  // namespace dv::test
