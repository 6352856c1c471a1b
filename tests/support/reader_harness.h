// Runs the reader headless on a document made in the test: keys in, cells and attributes out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printing/print_settings.h"
#include "screen/console.h"
#include "screen/pc_keys.h"
#include "platform/headless_platform.h"
#include "viewer/viewer_state.h"

namespace dv::test {

// The bytes of an extended key: 0 and the scan code.
std::string Ext(std::uint8_t scan);
// The key scripts of the keys the tests press most, from the PC key codes.
inline const std::string kUp = Ext(pc_key::kUp), kDown = Ext(pc_key::kDown),
                         kPgUp = Ext(pc_key::kPgUp), kPgDn = Ext(pc_key::kPgDn),
                         kHome = Ext(pc_key::kHome), kEnd = Ext(pc_key::kEnd),
                         kLeft = Ext(pc_key::kLeft), kRight = Ext(pc_key::kRight),
                         kIns = Ext(pc_key::kIns), kDel = Ext(pc_key::kDel),
                         kF1 = Ext(pc_key::kF1);
inline const std::string kEsc(1, static_cast<char>(pc_key::kEsc)),
    kEnter(1, static_cast<char>(pc_key::kEnter));

// Builds document text line by line; every line ends with CR.
class Document {
 public:
  Document& Header(char flag, std::string_view title);
  Document& Line(std::string_view text);
  // count lines "prefix1", "prefix2", ... (numbered from the current line count + 1)
  Document& Lines(int count, std::string_view prefix = "line ");
  Document& Raw(std::string_view bytes);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int lines_ = 0;
};

struct ImageOptions {
  std::uint8_t leftMargin = 0;
  std::uint8_t normalAttr = 0x1F;
  std::uint8_t highlightAttr = 0x1E;
  std::uint8_t barAttr = 0x70;
};

// A 10012-byte image block holding the text (cut at 9999 bytes).
std::vector<std::uint8_t> MakeImage(std::string_view docText, ImageOptions options = {});

// The block of an extended image: the settings, and the notice that says the document is
// stored after the program.
std::vector<std::uint8_t> MakeExtendedImage(ImageOptions options = {});

struct RunOptions {
  HeadlessConfig platform;
  std::vector<std::string> arguments;
  ImageOptions image;
  // The document is stored after the program (an extended image) instead of in the block.
  bool storedAfterProgram = false;
};

class HeadlessReader {
 public:
  // Starts the program as docview's main does (console, screen layer, cursor, reader start-up).
  explicit HeadlessReader(std::string_view docText, RunOptions options = {});
  HeadlessReader(std::vector<std::uint8_t> image, RunOptions options);
  // Over a platform of the test's own (options.platform is not used).
  HeadlessReader(std::unique_ptr<HeadlessPlatform> platform, std::string_view docText,
                 RunOptions options = {});

  // Adds key bytes and runs the key loop until they are used up or the program ends.
  HeadlessReader& Keys(std::string_view bytes);

  bool Ended() const { return ended_; }  // the program ended (not merely out of keys)
  int ExitCode() const { return exitCode_; }

  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  // The row's characters from column `from` to `to`, as bytes.
  std::string RowText(int row, int from = 1, int to = 80) const;
  // RowText with trailing blanks removed.
  std::string RowTrimmed(int row) const;

  HeadlessPlatform& Platform() { return *platform_; }
  Console& Con() { return *console_; }
  Viewer& View() { return *viewer_; }
  const Viewer& View() const { return *viewer_; }
  PrintSettings& Print() { return print_; }
  // The reader as the print dialog and the output engine see it.
  PrintingViewer Printing() { return {*viewer_, print_}; }

 private:
  void Start(const std::vector<std::string>& arguments);
  void Run(void (*step)(Viewer&));
  std::vector<std::uint8_t> image_;
  std::vector<std::uint8_t> stored_;  // the document stored after the program, if any
  LineEndSpans storedLineEnds_;
  PrintSettings print_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Viewer> viewer_;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace dv::test
