// The document as plain UTF-8 text, for docview's output when it is not a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "image/document_image.h"

namespace dv {

// The body with the page view's rules: tabs as 8 blanks, style codes and link markers with
// their digits left out, LF line ends.
std::string PlainTextOf(const DocumentImageView& image);
// Writes PlainTextOf to the stream; returns the exit code (0, or 1 after a write failure).
int WritePlainText(const DocumentImageView& image, std::FILE* out);

}  // namespace dv
