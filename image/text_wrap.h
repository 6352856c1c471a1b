// mkdocview --wrap: the paragraphs of a text document that hold a line wider than the screen
// are reflowed to its width instead of being refused.
#pragma once

#include "image/converted_document.h"

namespace dv {

// Reflows, in doc.bytes before its named links are resolved, every paragraph (lines between
// blank lines, the header line apart) that holds a line wider than `width` columns. Words keep
// their bytes; the first line keeps its indentation and the others take the second line's.
// Anchors and named links move with their bytes.
void WrapParagraphs(ConvertedDocument& doc, int width);

}  // namespace dv
