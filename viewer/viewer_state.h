// The reader's state: the ViewerState record and the reader-wide settings and flags, all in
// structs that the program (or a test) creates afresh and hands to every reader operation, to the
// status-row dialogue and to printing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "image/document_image.h"
#include "viewer/history.h"
#include "screen/console.h"

namespace dv {

constexpr std::uint16_t kLineTableSize = 7000;
constexpr std::uint16_t kLineTableSentinel = 0xFFF0;
constexpr std::size_t kSearchTextMax = 28;

// The document text with 1-based positions: doc[p] is byte p - 1 of docText. Positions outside
// 1 .. 10000 read as blanks, so no damaged image can make the reader read outside the block.
struct DocPositions {
  const std::uint8_t* text = nullptr;
  std::uint8_t operator[](std::uint32_t p) const {
    return (p >= 1 && p <= kDocTextSize) ? text[p - 1] : ' ';
  }
};

struct ViewerState {
  std::uint16_t lastMatchPos = 0;
  std::uint16_t matchIndex = 0;
  std::uint8_t patternLength = 0;
  std::uint8_t savedAttr = 0x07;
  std::uint16_t pageNumber = 0;
  std::uint16_t bodyStart = 1;
  std::uint16_t column = 1;
  DocPositions doc;
  std::uint16_t foundLine = 0;
  std::uint16_t linesOnPage = 0;
  std::uint16_t bottomLine = 0;
  // The position cursor of the start-up scan that builds the line table, and afterwards of
  // Find; the two never run at once.
  std::uint16_t scanPos = 0;
  std::uint16_t lineCount = 0;
  std::uint16_t drawPos = 1;
  std::uint16_t docEnd = 0;
  std::string paramText;
  std::uint8_t key = 0;
  // Entries 1 .. 7000 are used; entry 0 is never read.
  std::array<std::uint16_t, kLineTableSize + 1> lineStart{};
  bool searching = false;
  std::uint8_t pageLength = 66;
  // Entries 1 .. 9 are used.
  std::array<std::uint16_t, kMenuEntries + 1> menuPos{};
  // Position of the first character of the last match, recorded when the match began.
  std::uint16_t matchStart = 0;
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
  int parseCode = 0;
  bool extendedKey = false;
};

struct Viewer;
using ViewerAction = void (*)(Viewer&);
// What P does where the header line allows printing: the program's main gives the print dialog,
// which lives in a library above the reader.
using PrintAction = std::function<void(Viewer&)>;

// Everything a reader operation works on.
struct Viewer {
  Viewer(Console& c, const std::uint8_t* imageBlock, PrintAction printAction)
      : con(c), image{imageBlock}, printDocument(std::move(printAction)) {}
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  Console& con;
  DocumentImageView image;
  ViewerState state;
  ReaderGlobals globals;
  const PrintAction printDocument;
};

}  // namespace dv
