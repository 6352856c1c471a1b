// The whole reader on an arbitrary document image with an arbitrary key script, headless: start-up,
// moves, Find and Repeat, links and the menu, help, printing and export into a scratch folder.
// Every run must end when its keys run out, stay inside its tables (the sanitizers watch), and
// show at start on rows 2 to 24 exactly the first 23 lines of the plain-text output.
//
// Input: docLength (2 bytes, little-endian), the left margin, the key script's length k, then k
// key bytes, then the docText field (cut at 10000 bytes, blanks after it).
//
// Where k has its top bit set the run is one of moves on a valid document: the key bytes pick
// Down, Up, PgDn, PgUp, Home, End and the blank, the text is made a document mkdocview accepts
// (stored after the program, too large for the block, where the first byte is odd),
// and after every key rows 2 to 24 must show the lines a model of the moves says, from the
// plain-text output. Then the whole document exported to a file must be the plain text with
// CR LF line ends, and the screen exported the model's page.
//
// Otherwise, when the block says its document is stored after the program (docLength FFFFh and
// the notice as its text), the text is the whole program file: a hostile container for the
// trailer's checks, which must refuse it with a reason or hand back a view inside it that ends
// with a line end; the reader then runs on that document with the key script.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "require.h"
#include "scratch_folder.h"
#include "image/document_image.h"
#include "image/extended_image.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "printing/print_dialog.h"
#include "reader/key_loop.h"
#include "reader/plain_text.h"
#include "reader/startup.h"
#include "screen/cp437.h"
#include "screen/cursor.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"

namespace {

// A scratch folder for the whole fuzzing run; its contents are removed after every input.
const std::string& ScratchFolder() { return FuzzScratchFolder("dv_reader_fuzz"); }

void EmptyScratchFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

// Export names stay inside the scratch folder: a name with a folder in it does not exist.
class ScratchPlatform : public dv::HeadlessPlatform {
 public:
  ScratchPlatform() : HeadlessPlatform(Config()) {}
  int OpenStream(const std::string& name, dv::StreamMode mode,
                 std::unique_ptr<dv::ChannelStream>& stream) override {
    if (name != "LPT1" && (name.find('/') != std::string::npos || name == "." || name == ".."))
      return ENOENT;
    return HeadlessPlatform::OpenStream(name, mode, stream);
  }

 private:
  static dv::HeadlessConfig Config() {
    dv::HeadlessConfig c;
    c.fileRoot = ScratchFolder();
    c.printer = ScratchFolder() + "/printer.out";
    return c;
  }
};

std::vector<std::uint8_t> MakeImage(std::uint16_t docLength, std::uint8_t margin,
                                    std::string_view text) {
  std::vector<std::uint8_t> image(dv::kImageSize, ' ');
  image[dv::kOffsetLeftMargin] = margin;
  image[dv::kOffsetDocLength] = static_cast<std::uint8_t>(docLength & 0xFF);
  image[dv::kOffsetDocLength + 1] = static_cast<std::uint8_t>(docLength >> 8);
  image[dv::kOffsetMarkerLength] = dv::kImageMarkerLength;
  for (std::size_t i = 0; i < dv::kImageMarkerLength; ++i)
    image[dv::kOffsetMarker + i] = dv::kImageMarkerChar;
  for (std::size_t i = 0; i < text.size() && i < dv::kDocTextSize; ++i)
    image[dv::kOffsetDocText + i] = static_cast<std::uint8_t>(text[i]);
  image[dv::kOffsetBarAttr] = 0x70;
  image[dv::kOffsetNormalAttr] = 0x1F;
  image[dv::kOffsetHighlightAttr] = 0x1E;
  return image;
}

std::string TrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A screen row as UTF-8 text without its trailing blanks.
std::string RowText(const dv::ScreenBuffer& screen, int row) {
  std::string text;
  for (int column = 1; column <= dv::kScreenColumns; ++column)
    dv::AppendUtf8(text, dv::Cp437ToUnicode(screen.At(column, row).ch));
  return TrimBlanks(text);
}

std::string ReadScratchFile(const std::string& name) {
  std::ifstream in(ScratchFolder() + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> PlainLines(const std::string& plain) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < plain.size();) {
    const std::size_t end = std::min(plain.find('\n', start), plain.size());
    lines.push_back(TrimBlanks(plain.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// Rows 2 to 24 show the plain text's lines from line top on, blank past its end.
void CheckPage(const dv::ScreenBuffer& screen, const std::vector<std::string>& lines, std::size_t top) {
  for (int row = 2; row <= 24; ++row) {
    const std::size_t line = top + static_cast<std::size_t>(row - 2);
    Require(RowText(screen, row) == (line <= lines.size() ? lines[line - 1] : ""));
  }
}

// The page's top line after a move, worked out on its own: a page is 23 lines, PgDn and PgUp
// keep one line of the last page, nothing moves past either end.
std::size_t TopAfter(char move, std::size_t top, std::size_t lines) {
  const std::size_t last = lines > 23 ? lines - 22 : 1;
  switch (move) {
    case 'd': return std::min(top + 1, last);
    case 'u': return top > 1 ? top - 1 : 1;
    case 'D': return std::min(top + 22, last);
    case 'U': return top > 23 ? top - 22 : 1;
    case 'h': return 1;
    case 'e': return last;
    default: return top;
  }
}

// A document mkdocview accepts, from any bytes: printable ASCII lines of at most 80 columns
// after a header line that allows printing to a file. extended: the body is repeated until the
// document is too large for the image block (it is stored after the program).
std::vector<std::uint8_t> ValidDocument(std::string_view text, bool extended) {
  std::vector<std::uint8_t> body;
  int column = 0;
  for (unsigned char c : text) {
    if (body.size() >= 9000) break;
    if (c == '\n' || column == 80) {
      body.push_back(dv::kCodeLineEnd);
      column = 0;
      if (c == '\n') continue;
    }
    body.push_back(static_cast<std::uint8_t>(0x20 + c % 0x5F));
    ++column;
  }
  if (body.empty() || body.back() != dv::kCodeLineEnd) body.push_back(dv::kCodeLineEnd);
  std::vector<std::uint8_t> doc = {'f', 'M', 'o', 'v', 'e', 's', dv::kCodeLineEnd};
  do {
    doc.insert(doc.end(), body.begin(), body.end());
  } while (extended && dv::ImageKindFor(doc) == dv::ImageKind::Block);
  return doc;
}

void RunMoves(std::string_view picks, std::string_view text, bool extended) {
  const std::vector<std::uint8_t> doc = ValidDocument(text, extended);
  Require(!dv::HasErrors(dv::AnalyseDocument(doc, 0, dv::ImageKindFor(doc)).diagnostics));
  const dv::ImageBlock block = extended ? dv::MakeExtendedBlock({}) : dv::MakeImageBlock(doc, {});
  const std::vector<std::uint8_t> image(block.begin(), block.end());
  // An extended document is the reader's text as it is; the block's holds it from its start.
  const std::string plain = extended ? dv::PlainTextOf(doc, 0)
                                     : dv::PlainTextOf(dv::DocumentImageView{image.data()});
  const std::vector<std::string> lines = PlainLines(plain);
  ScratchPlatform platform;
  dv::Console con(platform);
  dv::PrintSettings print;
  // The line ends as docview's check of a stored document notes them for the line table.
  dv::LineEndSpans lineEnds;
  if (extended) dv::ChecksumOf(doc, lineEnds);
  dv::Viewer viewer = extended ? dv::Viewer(con, image.data(), dv::ExtendedText{doc, nullptr, lineEnds},
                                            dv::PrintActionFor(print))
                               : dv::Viewer(con, image.data(), dv::PrintActionFor(print));
  const char* argv[] = {"docview"};
  dv::StartConsole(con, 1, argv);
  dv::InitScreenLayer(con);
  dv::InitCursorLayer(con);
  dv::StartReader(viewer);
  std::size_t top = 1;
  CheckPage(con.screen, lines, top);
  // The keys as the PC gives them, and the move each one is for the model.
  struct MoveKey {
    const char* code;
    char move;
  };
  static constexpr MoveKey kMoves[] = {{"\0\x50", 'd'}, {"\0\x48", 'u'}, {"\0\x51", 'D'}, {"\0\x49", 'U'},
                                       {"\0\x47", 'h'}, {"\0\x4f", 'e'}, {" ", 'd'}};
  for (unsigned char pick : picks) {
    const MoveKey& k = kMoves[pick % 7];
    platform.AddKeys(std::string_view(k.code, k.code[0] == ' ' ? 1 : 2));
    while (platform.KeysLeft() > 0) dv::KeyLoopStep(viewer);
    top = TopAfter(k.move, top, lines.size());
    CheckPage(con.screen, lines, top);
  }
  // P, to a file, the whole document or the screen, without style bytes, and the file's name;
  // one export at a time, as a running job takes the keys that wait.
  for (const char* keys : {"pfwnwhole\r", "pfsnscreen\r"}) {
    platform.AddKeys(keys);
    while (platform.KeysLeft() > 0) dv::KeyLoopStep(viewer);
  }
  std::string whole, screen;
  for (char c : plain) whole += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (std::size_t line = 1, at = 0; at < whole.size(); ++line) {
    const std::size_t end = whole.find('\n', at) + 1;
    if (line >= top && line < top + 23) screen += whole.substr(at, end - at);
    at = end;
  }
  Require(ReadScratchFile("whole") == whole);
  Require(ReadScratchFile("screen") == screen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const auto docLength = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  const std::uint8_t margin = data[2];
  const std::size_t keyLength = std::min<std::size_t>(data[3] & 0x7F, size - 4);
  const std::string_view keys(reinterpret_cast<const char*>(data + 4), keyLength);
  const std::string_view text(reinterpret_cast<const char*>(data + 4 + keyLength),
                              size - 4 - keyLength);
  if (data[3] & 0x80) {
    RunMoves(keys, text, (data[0] & 1) != 0);
    EmptyScratchFolder();
    return 0;
  }
  const std::vector<std::uint8_t> image = MakeImage(docLength, margin, text);
  const std::span<const std::uint8_t> file(data + 4 + keyLength, text.size());
  dv::ProgramBytes programFile(file);
  dv::ExtendedText stored;
  dv::ExtendedDocument d;
  if (dv::DocumentImageView{image.data()}.SaysExtended()) {
    d = dv::LoadExtendedDocument(programFile);
    Require(d.text.empty() != d.problem.empty());  // a view or a reason, never both
    if (d.text.empty()) return 0;                  // docview ends with the reason
    Require(d.text.data() >= file.data() && d.text.data() + d.text.size() <= file.data() + file.size());
    Require(d.text.back() == dv::kCodeLineEnd && d.text.size() <= dv::kMaxExtendedBytes);
    stored = {d.text, &programFile, d.lineEnds};
  }
  const std::string plain = stored.text.empty() ? dv::PlainTextOf(dv::DocumentImageView{image.data()})
                                                : dv::PlainTextOf(stored.text, margin);

  {
    ScratchPlatform platform;
    dv::Console con(platform);
    dv::PrintSettings print;
    dv::Viewer viewer(con, image.data(), stored, dv::PrintActionFor(print));
    const char* argv[] = {"docview"};
    try {
      dv::StartConsole(con, 1, argv);
      dv::InitScreenLayer(con);
      dv::InitCursorLayer(con);
      dv::StartReader(viewer);
    } catch (const dv::ProgramExit&) {
      __builtin_trap();  // start-up never ends the program without an argument
    }
    CheckPage(con.screen, PlainLines(plain), 1);
    platform.AddKeys(keys);
    try {
      dv::RunKeyLoop(viewer);
    } catch (const dv::ProgramExit& e) {
      // The run ends with Esc (0), Ctrl-C (255), or when the script is used up.
      if (!e.scriptEnded && e.code != 0 && e.code != 255) __builtin_trap();
    }
    const dv::ViewerState& s = viewer.state;
    const std::uint32_t sentinel = stored.text.empty() ? dv::kLineTableSentinel : dv::kExtendedLineTableSentinel;
    if (s.lineStart[s.lineCount + 2] != sentinel) __builtin_trap();
  }
  EmptyScratchFolder();
  return 0;
}
