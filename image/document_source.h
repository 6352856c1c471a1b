// Turning a document file into document bytes: line ends, UTF-8 or code page 437 text, and the
// backslash notation that stands for the markup's control bytes, anchors and named links.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

enum class SourceMode {
  Text,  // LF and CR LF become CR, UTF-8 becomes code page 437, escapes, a final line end
  Raw,   // the bytes unchanged
};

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

struct ConvertOptions {
  bool transliterate = false;  // typographic quotes, dashes, ... become their nearest ASCII
};

struct ConvertedDocument {
  std::vector<std::uint8_t> bytes;
  // For every document byte, the line of the file it came from (1-based).
  std::vector<std::uint32_t> sourceLine;
  bool readAsUtf8 = false;  // text mode: the file was valid UTF-8 (plain ASCII included)
  std::vector<SourceError> errors;
  std::vector<SourceError> warnings;
  std::vector<NamedPlace> anchors;  // \#[name], in file order
  std::vector<NamedPlace> links;    // named links, in file order; resolved into the bytes
};

// In text mode the backslash notation of markup_notation.h is read and named links are resolved;
// any other backslash is an error.
ConvertedDocument ConvertDocument(std::string_view file, SourceMode mode,
                                  const ConvertOptions& options = {});

// The file line that holds document position p (1-based); line 1 for position 0.
std::uint32_t SourceLineOf(const ConvertedDocument& doc, std::uint32_t position);

}  // namespace dv
