// Real Markdown files, the documentation of the Debian packages on this machine, through
// mkdocview: none makes it crash, every document it accepts shows every word of its source in
// order (and a reader made from it takes keys), and every one it refuses is told why as
// FILE:LINE. Skipped where the machine has no such files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "image/document_image.h"
#include "image/document_source.h"
#include "image/image_check.h"
#include "image/markdown_tree.h"
#include "image/mkdocview_cli.h"
#include "screen/cp437.h"
#include "tests/support/reader_harness.h"
#include "tests/support/scratch_folder.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLargestFile = 64 * 1024;
constexpr std::size_t kMostFiles = 400;

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  const fs::path root = "/usr/share/doc";
  if (!fs::is_directory(root, ec)) return files;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       it != end && !ec; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".md" || !it->is_regular_file(ec) || it->file_size(ec) > kLargestFile) continue;
    files.push_back(p.string());
  }
  std::sort(files.begin(), files.end());
  if (files.size() > kMostFiles) files.resize(kMostFiles);
  return files;
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void AddWords(std::string_view text, std::vector<std::string>& words) {
  for (std::size_t i = 0; i < text.size();) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
}

// The words of the document as its author wrote them: text, code and the alt text of images,
// in order; raw HTML, which the reader does not show, left out, and so is `skip`.
void SourceWords(cmark_node* n, std::vector<std::string>& words, cmark_node* skip = nullptr) {
  for (cmark_node* c = FirstChild(n); c != nullptr; c = Next(c)) {
    const MdKind k = KindOf(c);
    if (c == skip) continue;
    if (k == MdKind::Text || k == MdKind::Code || k == MdKind::CodeBlock) {
      AddWords(Literal(c), words);
    } else if (k != MdKind::HtmlBlock && k != MdKind::HtmlInline) {
      SourceWords(c, words, skip);
    }
  }
}

// The first level-1 heading: the title.
cmark_node* TitleHeading(cmark_node* n) {
  for (cmark_node* c = FirstChild(n); c != nullptr; c = Next(c)) {
    if (KindOf(c) == MdKind::Heading && HeadingLevel(c) == 1) return c;
    if (cmark_node* inner = TitleHeading(c)) return inner;
  }
  return nullptr;
}

// Each word is found in the text after the one before it.
void ExpectWordsInOrder(const std::vector<std::string>& words, const std::string& shown) {
  std::size_t at = 0;
  for (const std::string& w : words) {
    const std::size_t hit = shown.find(w, at);
    ASSERT_NE(hit, std::string::npos) << "the word '" << w << "' is missing after: "
                                      << shown.substr(at > 60 ? at - 60 : 0, 60);
    at = hit + w.size();
  }
}

// What the reader shows from byte `from` on, as UTF-8 without line ends (a link's address may
// be broken across lines), markers with their digits and the style codes left out.
std::string ShownText(const std::vector<std::uint8_t>& doc, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    const std::uint8_t b = doc[i];
    if (b == kCodeLinkMarker) {
      while (i + 1 < doc.size() && IsDigit(doc[i + 1])) ++i;
    } else if (b != kCodeLineEnd && !IsStyleCode(b)) {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  return out;
}

TEST(MarkdownCorpus, EveryFileIsAcceptedWithAllItsWordsOrRefusedWithFileAndLine) {
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no Markdown files under /usr/share/doc";
  int accepted = 0, refused = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::ostringstream out, err;
    const int code = RunMkdocview({"--check", path}, "", out, err);
    ASSERT_TRUE(code == 0 || code == 1) << err.str();
    if (code == 1) {
      ++refused;
      std::istringstream lines(err.str());
      int errors = 0;
      for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.rfind(path + ":", 0), 0u) << line;
        const std::string rest = line.substr(path.size() + 1);
        if (rest.rfind(" ... and ", 0) == 0) continue;  // the messages past the cap, counted
        ASSERT_TRUE(!rest.empty() && rest[0] >= '1' && rest[0] <= '9') << line;
        errors += rest.find(": warning: ") == std::string::npos;
      }
      EXPECT_GT(errors, 0);
      continue;
    }
    ++accepted;
    const std::string file = ReadFile(path);
    const ConvertedDocument d = ConvertDocument(file, SourceMode::Markdown);
    ASSERT_TRUE(d.errors.empty());
    const MdTree tree = ParseMarkdown(file);
    cmark_node* title = TitleHeading(tree.get());
    const std::size_t bodyStart =
        std::find(d.bytes.begin(), d.bytes.end(), kCodeLineEnd) - d.bytes.begin() + 1;
    const std::string shownTitle = ShownText(d.bytes, 1, bodyStart - 1);
    std::vector<std::string> words;
    if (title != nullptr && shownTitle.find("...") == std::string::npos) {
      SourceWords(title, words);
      ExpectWordsInOrder(words, shownTitle);
      words.clear();
    }
    SourceWords(tree.get(), words, title);
    ExpectWordsInOrder(words, ShownText(d.bytes, bodyStart, d.bytes.size()));
    HeadlessReader r(std::string(d.bytes.begin(), d.bytes.end()));
    r.Keys(kPgDn + kPgDn + kEnd + Ext(pc_key::kAlt0) + "123456789" + kHome + Ext(pc_key::kAlt1));
    EXPECT_FALSE(r.Ended());
  }
  std::cout << files.size() << " Markdown files: " << accepted << " accepted, " << refused
            << " refused\n";
}

}  // namespace
}  // namespace dv::test
