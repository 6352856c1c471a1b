// The reader's state: the ViewerState record and the reader-wide settings and flags, all in
// structs that the program (or a test) creates afresh and hands to every reader operation, to the
// status-row dialogue and to printing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "image/document_image.h"
#include "image/line_end_spans.h"
#include "screen/program_file.h"
#include "viewer/history.h"
#include "viewer/line_table.h"
#include "screen/console.h"

namespace dv {

constexpr std::uint16_t kLineTableSize = 7000;
constexpr std::uint32_t kLineTableSentinel = 0xFFF0;
// The sentinel of a larger document's line table: beyond every document too.
constexpr std::uint32_t kExtendedLineTableSentinel = 0xFFFFFFF0;
constexpr std::size_t kSearchTextMax = 28;

// Positions, line numbers and the counters that follow them are 32 bits wide, so a document
// stored after the program (up to 16 MiB and as many lines) fits them; in a document of the
// image block they keep the values the block's 16-bit layout gives.
using DocPosition = std::uint32_t;
using LineNumber = std::uint32_t;

// The document text with 1-based positions: doc[p] is byte p - 1 of the text. Positions outside
// 1 .. size read as blanks, so no damaged image can make the reader read outside its text.
struct DocPositions {
  const std::uint8_t* text = nullptr;
  std::uint32_t size = 0;
  std::uint8_t operator[](std::uint32_t p) const {
    return (p >= 1 && p <= size) ? text[p - 1] : ' ';
  }
};

struct ViewerState {
  DocPosition lastMatchPos = 0;
  std::uint16_t matchIndex = 0;
  std::uint8_t patternLength = 0;
  std::uint8_t savedAttr = 0x07;
  std::uint32_t pageNumber = 0;
  DocPosition bodyStart = 1;
  std::uint16_t column = 1;
  DocPositions doc;
  LineNumber foundLine = 0;
  std::uint32_t linesOnPage = 0;
  LineNumber bottomLine = 0;
  // The position cursor of the start-up scan that builds the line table, and afterwards of
  // Find; the two never run at once.
  DocPosition scanPos = 0;
  LineNumber lineCount = 0;
  DocPosition drawPos = 1;
  DocPosition docEnd = 0;
  std::string paramText;
  std::uint8_t key = 0;
  // lineStart[n] for n = 1 .. lineCount + 2; entry 0 is never read.
  LineTable lineStart;
  bool searching = false;
  std::uint8_t pageLength = 66;
  // Entries 1 .. 9 are used.
  std::array<DocPosition, kMenuEntries + 1> menuPos{};
  // Position of the first character of the last match, recorded when the match began.
  DocPosition matchStart = 0;
  // The top lines the page jumped away from, for Back and Forward.
  PositionHistory history;
};

// What the reader keeps besides the ViewerState: adapter class, colours, permissions, menu,
// input and search state.
struct ReaderGlobals {
  std::uint8_t adapterClass = 1;  // 1 monochrome, 2 CGA, 3 EGA or VGA
  std::uint8_t normalAttr = 0x07;
  std::uint8_t highlightAttr = 0x0E;
  std::uint8_t barAttr = 0x70;
  std::uint8_t leftMargin = 0;
  bool printToPrinterAllowed = false;
  bool printToFileAllowed = false;
  std::uint8_t menuCount = 0;
  bool insertMode = true;
  std::string searchText;
  std::string searchPattern;
  // The outcome of the last input field (1 Enter, 0 Esc); after a match Find stores the
  // highlighted row in it, never 0, so Repeat goes on after a match.
  std::uint16_t inputResult = 0;
  std::int32_t colourParameter = 0;
  // Columns of the line number in the position indicator: 4, or as many as the largest
  // bottom line needs.
  std::uint8_t positionWidth = 4;
  int parseCode = 0;
  bool extendedKey = false;
};

struct Viewer;
using ViewerAction = void (*)(Viewer&);
// What P does where the header line allows printing: the program's main gives the print dialog,
// which lives in a library above the reader.
using PrintAction = std::function<void(Viewer&)>;

// A document stored after the program: its text, a read-only view of the program's file, which
// may give the view's pages back to the system while the reader does not need them, and the
// text's line ends as its check noted them (none: the line table counts them itself).
struct ExtendedText {
  std::span<const std::uint8_t> text;
  ProgramFile* file = nullptr;
  std::span<const LineEndSpan> lineEnds;
};

// Everything a reader operation works on.
struct Viewer {
  Viewer(Console& c, const std::uint8_t* imageBlock, PrintAction printAction)
      : con(c), image{imageBlock}, printDocument(std::move(printAction)) {}
  // A reader of an extended image: the block gives the margin and colours, the text the document.
  Viewer(Console& c, const std::uint8_t* imageBlock, ExtendedText text, PrintAction printAction)
      : con(c), image{imageBlock}, extended(text), printDocument(std::move(printAction)) {}
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // The pages of the text are not needed for now (after a pass over all of it).
  void ForgetTextPages() const {
    if (extended.file != nullptr) extended.file->Forget(extended.text);
  }

  Console& con;
  DocumentImageView image;
  ExtendedText extended;  // empty text: the document is the block's
  ViewerState state;
  ReaderGlobals globals;
  const PrintAction printDocument;
};

}  // namespace dv
