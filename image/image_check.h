// The requirements the reader puts on a document, checked before an image is made: length,
// header line, number and width of the lines, the title; link targets that go nowhere and
// styles left on. The walk also gathers what the document holds, for the summary and the link
// report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dv {

constexpr std::size_t kMaxDocumentBytes = 9999;
// A document that does not fit the image block (more bytes or more lines) is stored after the
// program, up to this many bytes and with no limit of its own on the lines.
constexpr std::size_t kMaxStoredDocumentBytes = std::size_t{16} << 20;

// Where the document goes: into the image block, or after the program (an extended image).
enum class ImageKind { Block, Extended };
constexpr int kMaxLineColumns = 80;
constexpr int kMaxTitleColumns = 79;
constexpr std::size_t kLinkDigitsRead = 28;  // the reader reads this many digits of a link

struct ImageDiagnostic {
  std::uint32_t position = 0;  // 1-based document position it concerns; 0 for the whole document
  bool warning = false;        // warnings do not stop an image from being made
  std::string message;
};

// One link marker as the reader sees it.
struct LinkFact {
  std::uint32_t position = 0;  // of the marker
  std::uint32_t line = 0;      // body line it stands in
  std::uint8_t label = 0;      // the digit before it (past style codes), or 0
  int menuEntry = 0;           // 1 .. 9 when it is a menu entry, else 0
  std::uint32_t target = 0;    // the body line it leads to, 0 when it leads nowhere
};

struct DocumentFacts {
  std::uint8_t headerFlag = 0;  // '#', 'f' or 'p'; 0 without a header line
  std::string title;            // the title's bytes
  std::uint32_t bodyStart = 1;
  std::uint32_t lineCount = 0;
  std::vector<std::uint32_t> lineStart;  // lineStart[n]: position of body line n (index 0 unused)
  std::vector<LinkFact> links;
  std::size_t bytes = 0;
  int menuEntries = 0;
  ImageKind kind = ImageKind::Block;
};

struct DocumentAnalysis {
  std::vector<ImageDiagnostic> diagnostics;  // in document order
  DocumentFacts facts;
};

// Checks against the limits of the kind of image given.
DocumentAnalysis AnalyseDocument(std::span<const std::uint8_t> doc, std::uint8_t leftMargin,
                                 ImageKind kind = ImageKind::Block);

// The kind of image a document needs: the block when its bytes and body lines fit it.
ImageKind ImageKindFor(std::span<const std::uint8_t> doc);

// Every violation (errors) and every warning, in document order.
std::vector<ImageDiagnostic> CheckDocument(std::span<const std::uint8_t> doc,
                                           std::uint8_t leftMargin);

bool HasErrors(const std::vector<ImageDiagnostic>& diagnostics);

}  // namespace dv
