// The whole reader on an arbitrary document image with an arbitrary key script, headless: start-up,
// moves, Find and Repeat, links and the menu, help, printing and export into a scratch folder.
// Every run must end when its keys run out, stay inside its tables (the sanitizers watch), and
// show at start on rows 2 to 24 exactly the first 23 lines of the plain-text output.
//
// Input: docLength (2 bytes, little-endian), the left margin, the key script's length k, then k
// key bytes, then the docText field (cut at 10000 bytes, blanks after it).
//
// When the block so made says its document is stored after the program (docLength FFFFh and the
// notice as its text), the text is the whole program file: a hostile container for the trailer's
// checks, which must refuse it with a reason or hand back a view inside it that ends with a line
// end; the reader then runs on that document as docview does, its first page again the plain
// text's.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "image/document_image.h"
#include "image/extended_image.h"
#include "printing/print_dialog.h"
#include "reader/key_loop.h"
#include "reader/plain_text.h"
#include "reader/startup.h"
#include "screen/cp437.h"
#include "screen/cursor.h"
#include "screen/platform/headless_platform.h"
#include "screen/screen_layer.h"

namespace {

// A scratch folder for the whole fuzzing run; its contents are removed after every input.
const std::string& ScratchFolder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv_reader_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return path;
}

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

// The first 23 lines of the plain text must be what rows 2 to 24 show at start.
void CheckFirstPage(const dv::ScreenBuffer& screen, const std::string& plain) {
  std::size_t start = 0;
  for (int row = 2; row <= 24; ++row) {
    std::string line;
    if (start < plain.size()) {
      const std::size_t end = plain.find('\n', start);
      line = plain.substr(start, end - start);
      start = end == std::string::npos ? plain.size() : end + 1;
    }
    if (TrimBlanks(line) != RowText(screen, row)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const auto docLength = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  const std::uint8_t margin = data[2];
  const std::size_t keyLength = std::min<std::size_t>(data[3], size - 4);
  const std::string_view keys(reinterpret_cast<const char*>(data + 4), keyLength);
  const std::string_view text(reinterpret_cast<const char*>(data + 4 + keyLength),
                              size - 4 - keyLength);
  const std::vector<std::uint8_t> image = MakeImage(docLength, margin, text);
  const std::span<const std::uint8_t> file(data + 4 + keyLength, text.size());
  dv::ProgramBytes programFile(file);
  dv::ExtendedText stored;
  if (dv::DocumentImageView{image.data()}.SaysExtended()) {
    const dv::ExtendedDocument d = dv::LoadExtendedDocument(programFile);
    if (d.text.empty() == d.problem.empty()) __builtin_trap();  // a view or a reason, never both
    if (d.text.empty()) return 0;                               // docview ends with the reason
    const bool inside = d.text.data() >= file.data() && d.text.data() + d.text.size() <= file.data() + file.size();
    if (!inside || d.text.back() != dv::kCodeLineEnd || d.text.size() > dv::kMaxExtendedBytes) __builtin_trap();
    stored = {d.text, &programFile};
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
    CheckFirstPage(con.screen, plain);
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
    if (!stored.text.empty() && s.docEnd != stored.text.size()) __builtin_trap();
  }
  EmptyScratchFolder();
  return 0;
}
