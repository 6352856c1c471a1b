// The inline content of a Markdown block as glyphs: text, emphasis, code spans, links, images
// and raw HTML (dropped).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "image/markdown_layout.h"
#include "image/markdown_tree.h"

namespace dv {

// The heading an internal link's destination ("#slug") names; kTopOfDocument for "#" and
// "#top" when no heading is named so. Nothing when the destination is no internal link or
// names no heading.
constexpr std::size_t kTopOfDocument = static_cast<std::size_t>(-1);
std::optional<std::size_t> InternalTarget(const MarkdownLayout& m, std::string_view url);
bool IsInternal(std::string_view url);

// Appends the glyphs of the node's inline children to run, in the given style.
void LayInlines(MarkdownLayout& m, cmark_node* parent, GlyphRun& run, std::uint8_t style);

// The text of the node's inline children as a reader of the rendered page sees it (UTF-8).
std::string PlainText(cmark_node* parent);

// A list whose every item holds nothing but links to headings (and lists of such items).
bool IsTableOfContents(const MarkdownLayout& m, cmark_node* list);

}  // namespace dv
