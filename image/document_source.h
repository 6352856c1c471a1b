// Turning a document file into document bytes: line ends, UTF-8 or code page 437 text, and the
// backslash notation that stands for the markup's control bytes, anchors and named links.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/converted_document.h"

namespace dv {

enum class SourceMode {
  Text,  // LF and CR LF become CR, UTF-8 becomes code page 437, escapes, a final line end
  Raw,   // the bytes unchanged
  Markdown,  // CommonMark with GitHub's extensions, laid out for the screen
};

// In text mode the backslash notation of markup_notation.h is read and named links are resolved;
// any other backslash is an error.
ConvertedDocument ConvertDocument(std::string_view file, SourceMode mode,
                                  const ConvertOptions& options = {});

// The file line that holds document position p (1-based); line 1 for position 0.
std::uint32_t SourceLineOf(const ConvertedDocument& doc, std::uint32_t position);

}  // namespace dv
