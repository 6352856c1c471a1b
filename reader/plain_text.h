// The document as plain UTF-8 text, for docview's output when it is not a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/document_image.h"

namespace dv {

// The body with the page view's rules: tabs as 8 blanks, style codes and link markers with
// their digits left out, LF line ends.
std::string PlainTextOf(const DocumentImageView& image);
// The same for a document stored after the program: its text and the block's left margin.
std::string PlainTextOf(std::span<const std::uint8_t> text, std::uint8_t leftMargin);

}  // namespace dv
