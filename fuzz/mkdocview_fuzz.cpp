// mkdocview's reading and checking of a document file. The first byte chooses the mode, the
// transliteration (both together: Markdown, for the command line) and the margin; the rest is
// the file. Every document the checks accept must
// meet every limit of an image, recomputed here on its own, and make a well-formed block; the
// command line's messages about the file name a line the file has. The same bytes also build a
// valid document of plain lines, anchors and links, which must be accepted with every link
// leading to its anchor's line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "require.h"
#include "image/document_image.h"
#include "image/document_source.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "image/mkdocview_cli.h"

namespace {

// The limits of an image, walked without the checker's code.
void RequireWithinLimits(const std::vector<std::uint8_t>& doc, int margin) {
  Require(!doc.empty() && doc.size() <= 9999);
  std::size_t p = 0;
  if (doc[0] == '#' || doc[0] == 'f' || doc[0] == 'p') {
    int title = 0;
    for (p = 1; p < doc.size() && doc[p] != 13; ++p) title += doc[p] == 9 ? 8 : 1;
    Require(p < doc.size());  // the header line ends inside the document
    Require(title <= 79);
    ++p;
  }
  std::size_t lines = 0;
  while (p < doc.size()) {
    ++lines;
    int width = margin;
    for (; p < doc.size() && doc[p] != 13; ++p) {
      const std::uint8_t c = doc[p];
      if (c == 15) {
        while (p + 1 < doc.size() && doc[p + 1] >= '0' && doc[p + 1] <= '9') ++p;
        continue;
      }
      const bool style = c == 3 || c == 4 || c == 5 || c == 6 || c == 16 || c == 17;
      if (!style) width += c == 9 ? 8 : 1;
    }
    Require(width <= 80);
    ++p;
  }
  Require(lines <= 6998);
}

// A scratch file for the command line's input, made once for the whole run.
const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv_mkdocview_fuzz_XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return pattern;
  }();
  return path;
}

// mkdocview --check on the file: every message that names a line of the file ("FILE:LINE:")
// names one the file has.
void RequireMessagesInsideTheFile(std::string_view file, dv::SourceMode mode, bool transliterate,
                                  int margin) {
  const bool raw = mode == dv::SourceMode::Raw;
  std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  std::vector<std::string> args = {"--check", "--margin", std::to_string(margin)};
  if (raw) args.push_back("--raw");
  if (mode == dv::SourceMode::Markdown) args.push_back("--markdown");
  if (transliterate) args.push_back("--transliterate");
  args.push_back(ScratchFile());
  std::ostringstream out, err;
  const int code = dv::RunMkdocview(args, "/nonexistent", out, err);
  Require(code == 0 || code == 1);
  // A raw file's lines are the document's, which end with CR; a text file's end with LF, CR LF
  // or CR.
  std::size_t lines = 0;
  for (std::size_t k = 0; k < file.size(); ++k) {
    const bool crLf = file[k] == '\r' && k + 1 < file.size() && file[k + 1] == '\n';
    lines += raw ? file[k] == '\r' : (file[k] == '\n' || (file[k] == '\r' && !crLf));
  }
  if (!file.empty() && file.back() != '\r' && (raw || file.back() != '\n')) ++lines;
  std::istringstream messages(out.str() + err.str());
  const std::string prefix = ScratchFile() + ":";
  for (std::string m; std::getline(messages, m);) {
    if (m.rfind(prefix, 0) != 0) continue;
    const std::size_t at = prefix.size();
    std::size_t end = at;
    while (end < m.size() && m[end] >= '0' && m[end] <= '9') ++end;
    if (end == at || end - at > 9) continue;  // a message about the whole file
    const unsigned long line = std::stoul(m.substr(at, end - at));
    Require(line >= 1 && line <= lines);
  }
}

// A valid document from the bytes: a header line, then lines of words, some naming their line
// with an anchor, some linking to an anchor before or after them. Every link must lead to the
// body line of its anchor. The bytes seed a generator, so that a short input still makes a
// long document.
void RequireLinksLandOnTheirAnchors(std::string_view seed) {
  std::uint64_t state = 1469598103934665603ull;
  for (unsigned char c : seed) state = (state ^ c) * 1099511628211ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return static_cast<unsigned>(state >> 32);
  };
  const int lines = 1 + static_cast<int>(next() % 150);
  std::vector<int> anchorLine;  // body line of anchor k
  for (int line = 1; line <= lines; ++line)
    if (next() % 3 == 0) anchorLine.push_back(line);
  if (anchorLine.empty()) return;
  struct Link {
    int line;
    std::size_t to;
  };
  std::vector<Link> links;  // in document order
  std::string file = "#Generated\n";
  std::size_t anchor = 0;
  for (int line = 1; line <= lines; ++line) {
    const unsigned b = next();
    file += std::string(1 + b % 30, static_cast<char>('a' + b % 5));
    if (b % 4 == 0) {
      links.push_back({line, next() % anchorLine.size()});
      file += " see \\>[n" + std::to_string(links.back().to) + "] here";
    }
    if (anchor < anchorLine.size() && anchorLine[anchor] == line)
      file += " \\#[n" + std::to_string(anchor++) + "]";
    file += "\n";
  }
  const dv::ConvertedDocument doc = dv::ConvertDocument(file, dv::SourceMode::Text);
  Require(doc.errors.empty());
  const dv::DocumentAnalysis analysis = dv::AnalyseDocument(doc.bytes, 0);
  Require(!dv::HasErrors(analysis.diagnostics));
  Require(analysis.facts.links.size() == links.size());
  for (std::size_t k = 0; k < links.size(); ++k) {
    Require(analysis.facts.links[k].line == static_cast<std::uint32_t>(links[k].line));
    Require(analysis.facts.links[k].target == static_cast<std::uint32_t>(anchorLine[links[k].to]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const dv::SourceMode mode = (control & 1) != 0 ? dv::SourceMode::Raw : dv::SourceMode::Text;
  dv::ConvertOptions options;
  options.transliterate = (control & 2) != 0;
  const int margin = (control >> 2) % 81;
  RequireLinksLandOnTheirAnchors(file);
  // The command line reads the file as Markdown where raw and transliterated would be asked.
  const bool markdown = (control & 3) == 3;
  RequireMessagesInsideTheFile(file, markdown ? dv::SourceMode::Markdown : mode,
                               options.transliterate && !markdown, margin);
  const dv::ConvertedDocument doc = dv::ConvertDocument(file, mode, options);
  Require(doc.bytes.size() == doc.sourceLine.size());
  const dv::DocumentAnalysis analysis = dv::AnalyseDocument(doc.bytes, static_cast<std::uint8_t>(margin));
  if (!doc.errors.empty() || dv::HasErrors(analysis.diagnostics)) return 0;
  RequireWithinLimits(doc.bytes, margin);
  if (mode == dv::SourceMode::Text) Require(doc.bytes.back() == dv::kCodeLineEnd);
  const dv::ImageBlock block = dv::MakeImageBlock(doc.bytes, {static_cast<std::uint8_t>(margin)});
  const dv::DocumentImageView view{block.data()};
  Require(view.DocLength() == doc.bytes.size() + 1);
  Require(view.LeftMargin() == margin);
  for (std::size_t i = 0; i < dv::kDocTextSize; ++i)
    Require(view.DocText()[i] == (i < doc.bytes.size() ? doc.bytes[i] : ' '));
  return 0;
}
