// Block layout of a Markdown document: paragraphs, headings, lists, block quotes, code blocks,
// thematic breaks, tables and raw HTML, each as lines of the screen's width.
#pragma once

#include <cstddef>
#include <optional>

#include "image/markdown_layout.h"
#include "image/markdown_tree.h"

namespace dv {

struct BlockOptions {
  cmark_node* titleHeading = nullptr;  // the heading that became the title: not laid out again
  bool findMenu = true;                // look for a table of contents to become the menu
};

struct BlockResult {
  std::optional<std::size_t> menuLine;  // the first line of the table of contents, if any
};

// Lays the document out into m.lines; m.slugs must hold every heading's anchor in file order.
BlockResult LayBlocks(MarkdownLayout& m, cmark_node* document, const BlockOptions& options);

// Every heading of the tree in file order.
std::vector<cmark_node*> Headings(cmark_node* document);

}  // namespace dv
