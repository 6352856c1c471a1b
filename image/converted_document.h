// What converting a document file gives: the document bytes with the file line of each, the
// faults and warnings found, and the anchors and named links written in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv {

// A fault in the file at a line and a column (both 1-based; the column counts characters).
struct SourceError {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::string message;
};

// An anchor or a named link: its name, the index in the document bytes where it stands, and
// where it is written in the file.
struct NamedPlace {
  std::string name;
  std::size_t at = 0;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

// How the characters of a text file are read.
enum class SourceEncoding {
  Detect,  // UTF-8 when all of the file is valid UTF-8, else code page 437 (with a warning)
  Latin1,  // ISO 8859-1, each character turned into code page 437
  Cp437,   // code page 437 bytes, as they are
};

// How a Markdown file is laid out.
struct MarkdownOptions {
  int width = 80;                    // columns of a line: 80 less the margin
  std::optional<std::string> title;  // instead of the first level-1 heading (UTF-8)
  std::uint8_t headerFlag = 'f';     // '#' no printing, 'p' printer only, 'f' printer or file
  bool menu = true;                  // a table of contents near the top becomes the menu
  std::string fallbackTitle;         // the title when there is no level-1 heading
};

struct ConvertOptions {
  bool transliterate = false;  // typographic quotes, dashes, ... become their nearest ASCII
  SourceEncoding encoding = SourceEncoding::Detect;
  // A first line that starts with a header flag is body text: a style-off code, which shows
  // nothing, goes before it so that the document does not start with the flag.
  bool noHeader = false;
  int wrapWidth = 0;  // text mode: paragraphs with a wider line are reflowed to it
  MarkdownOptions markdown;
};

constexpr std::size_t kListedConversionErrors = 1000;

struct ConvertedDocument {
  std::vector<std::uint8_t> bytes;
  // For every document byte, the line of the file it came from (1-based).
  std::vector<std::uint32_t> sourceLine;
  bool readAsUtf8 = false;  // text mode: the file was valid UTF-8 (plain ASCII included)
  std::vector<SourceError> errors;
  // Errors of the characters and escapes past the first kListedConversionErrors, counted only:
  // they lie after every listed one, and no report shows that many.
  std::size_t unlistedErrors = 0;
  std::vector<SourceError> warnings;
  std::vector<NamedPlace> anchors;  // \#[name], in file order
  std::vector<NamedPlace> links;    // named links, in file order; resolved into the bytes
  // Document positions (1-based) of the markers of named links that are errors; what the
  // checks would say of those markers only follows from the error.
  std::vector<std::uint32_t> faultyMarkers;
  // Document positions of markers that only fill the reader's menu places, so that no link
  // becomes a menu entry by accident (Markdown); no link or menu entry for the reports.
  std::vector<std::uint32_t> hiddenMenuMarkers;
};

}  // namespace dv
