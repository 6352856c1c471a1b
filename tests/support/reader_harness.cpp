// The headless reader fixture.
#include "tests/support/reader_harness.h"

#include "image/document_image.h"
#include "image/extended_image.h"
#include "printing/print_dialog.h"
#include "reader/key_loop.h"
#include "reader/startup.h"
#include "screen/cursor.h"
#include "screen/screen_layer.h"

namespace dv::test {

// Builds a document image in memory and runs the reader on it over a headless platform. Document
// collects the text, MakeImage lays it out as a block, and each HeadlessReader constructor ends in
// Start, which creates the console and viewer and runs the start-up. Keys then queues bytes and
// enters the key loop again, after which the cell accessors read the console's screen. Start and
// Run both record the program's end in ended_ and exitCode_.
std::string Ext(std::uint8_t scan) { return KeyScript({scan, true}); }

Document& Document::Header(char flag, std::string_view title) {
  // Goes in front of all text so far, so of two headers the one added last comes first. lines_
  // stays as it is, so headers do not shift the numbering in Lines.
  text_.insert(0, std::string(1, flag) + std::string(title) + "\r");
  return *this;
}

Document& Document::Line(std::string_view text) {
  text_ += text;
  text_ += '\r';
  ++lines_;
  return *this;
}

Document& Document::Lines(int count, std::string_view prefix) {
  for (int i = 0; i < count; ++i) Line(std::string(prefix) + std::to_string(lines_ + 1));
  return *this;
}

Document& Document::Raw(std::string_view bytes) {
  text_ += bytes;
  return *this;
}

std::vector<std::uint8_t> MakeImage(std::string_view docText, ImageOptions options) {
  std::vector<std::uint8_t> b(kImageSize, 0);
  if (docText.size() > kDocTextSize - 1) docText = docText.substr(0, kDocTextSize - 1);
  // Counts one byte beyond the text, a padding blank that the cut above leaves room for. The
  // length is stored low byte first: 299 bytes of text give 300, written as 0x2C, 0x01.
  const std::size_t length = docText.size() + 1;
  b[kOffsetLeftMargin] = options.leftMargin;
  b[kOffsetDocLength] = static_cast<std::uint8_t>(length & 0xFF);
  b[kOffsetDocLength + 1] = static_cast<std::uint8_t>(length >> 8);
  b[kOffsetMarkerLength] = 5;
  for (int i = 0; i < 5; ++i) b[kOffsetMarker + i] = 'Z';
  for (std::size_t i = 0; i < kDocTextSize; ++i)
    b[kOffsetDocText + i] = i < docText.size() ? static_cast<std::uint8_t>(docText[i]) : ' ';
  b[kOffsetBarAttr] = options.barAttr;
  b[kOffsetNormalAttr] = options.normalAttr;
  b[kOffsetHighlightAttr] = options.highlightAttr;
  return b;
}

std::vector<std::uint8_t> MakeExtendedImage(ImageOptions options) {
  std::vector<std::uint8_t> b = MakeImage(std::string_view(kExtendedNotice, kExtendedNoticeLength), options);
  // Replaces the length MakeImage took from the notice; the notice text itself stays in the block.
  b[kOffsetDocLength] = static_cast<std::uint8_t>(kExtendedDocLength & 0xFF);
  b[kOffsetDocLength + 1] = static_cast<std::uint8_t>(kExtendedDocLength >> 8);
  return b;
}

HeadlessReader::HeadlessReader(std::string_view docText, RunOptions options)
    : image_(options.storedAfterProgram ? MakeExtendedImage(options.image) : MakeImage(docText, options.image)) {
  if (options.storedAfterProgram) {
    stored_.assign(docText.begin(), docText.end());
    // The line ends as docview's check of the stored document notes them for the line table.
    ChecksumOf(stored_, storedLineEnds_);
  }
  platform_ = std::make_unique<HeadlessPlatform>(options.platform);
  // Comes last because Start hands stored_ and storedLineEnds_ to the viewer, so both must be
  // filled by then.
  Start(options.arguments);
}

HeadlessReader::HeadlessReader(std::vector<std::uint8_t> image, RunOptions options)
    : image_(std::move(image)) {
  platform_ = std::make_unique<HeadlessPlatform>(options.platform);
  Start(options.arguments);
}

HeadlessReader::HeadlessReader(std::unique_ptr<HeadlessPlatform> platform,
                               std::string_view docText, RunOptions options)
    : image_(MakeImage(docText, options.image)), platform_(std::move(platform)) {
  Start(options.arguments);
}

void HeadlessReader::Start(const std::vector<std::string>& arguments) {
  console_ = std::make_unique<Console>(*platform_);
  std::vector<const char*> argv{"docview"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  viewer_ = std::make_unique<Viewer>(*console_, image_.data(), ExtendedText{stored_, nullptr, storedLineEnds_},
                                     PrintActionFor(print_));
  try {
    StartConsole(*console_, static_cast<int>(argv.size()), argv.data());
    InitScreenLayer(*console_);
    InitCursorLayer(*console_);
    StartReader(*viewer_);
  } catch (const ProgramExit& e) {
    // Running out of scripted keys also arrives as a ProgramExit. With scriptEnded set it is
    // swallowed and ended_ stays false, so a later Keys call can go on.
    if (!e.scriptEnded) {
      ended_ = true;
      exitCode_ = e.code;
    }
  }
}

void HeadlessReader::Run(void (*step)(Viewer&)) {
  // Once the program has ended, Keys still queues its bytes but no step runs, so the exit code
  // stays as recorded.
  if (ended_) return;
  try {
    step(*viewer_);
  } catch (const ProgramExit& e) {
    if (!e.scriptEnded) {
      ended_ = true;
      exitCode_ = e.code;
    }
  }
}

HeadlessReader& HeadlessReader::Keys(std::string_view bytes) {
  platform_->AddKeys(bytes);
  Run([](Viewer& v) { RunKeyLoop(v); });
  return *this;
}

std::uint8_t HeadlessReader::CharAt(int column, int row) const {
  return console_->screen.At(column, row).ch;
}

std::uint8_t HeadlessReader::AttrAt(int column, int row) const {
  return console_->screen.At(column, row).attr;
}

std::string HeadlessReader::RowText(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}

std::string HeadlessReader::RowTrimmed(int row) const {
  std::string s = RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace dv::test
