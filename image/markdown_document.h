// A Markdown file as a document for the reader: parsed by libcmark-gfm, laid out for the
// 80-column screen, with a header line made here, links to headings with label digits chosen
// for the screen, and a table of contents near the top as the menu.
#pragma once

#include <string_view>

#include "image/converted_document.h"

namespace dv {


ConvertedDocument ConvertMarkdown(std::string_view file, const MarkdownOptions& options);

}  // namespace dv
