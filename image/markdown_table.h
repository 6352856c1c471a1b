// A GitHub table drawn with code page 437's box-drawing characters: every column as wide as its
// widest cell, each cell aligned as the table says, the header row in bold.
#pragma once

#include <vector>

#include "image/markdown_layout.h"
#include "image/markdown_tree.h"

namespace dv {

// The lines of the table, or none (and an error) when it is wider than `width`.
std::vector<LaidLine> LayTable(MarkdownLayout& m, cmark_node* table, int width);

}  // namespace dv
