// A Markdown file parsed by libcmark-gfm (CommonMark with the GitHub tables, strikethrough,
// autolinks and task list items), and the kinds of its nodes as the layout names them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct cmark_node;

namespace dv {

enum class MdKind {
  Document, BlockQuote, List, Item, CodeBlock, HtmlBlock, Paragraph, Heading, ThematicBreak,
  Table, TableRow, TableCell,
  Text, SoftBreak, LineBreak, Code, HtmlInline, Emph, Strong, Strikethrough, Link, Image,
  Other,  // anything else cmark may add; laid out as its children
};

struct MdTreeDeleter {
  void operator()(cmark_node* root) const;
};
using MdTree = std::unique_ptr<cmark_node, MdTreeDeleter>;

// Parses UTF-8 Markdown; never fails (CommonMark has no syntax errors).
MdTree ParseMarkdown(std::string_view utf8);

// Walking the tree.
MdKind KindOf(cmark_node* n);
cmark_node* FirstChild(cmark_node* n);
cmark_node* Next(cmark_node* n);
cmark_node* Parent(cmark_node* n);
std::string_view Literal(cmark_node* n);  // text, code, code block, HTML; empty for the rest
std::string_view Url(cmark_node* n);      // link and image destination
int HeadingLevel(cmark_node* n);

// Where a node starts in the file: line and byte column, both 1-based; 0 when cmark keeps none
// (soft breaks, autolinks).
std::uint32_t StartLine(cmark_node* n);
std::uint32_t StartColumn(cmark_node* n);

struct MdList {
  bool ordered = false;
  int start = 1;
  char delimiter = '.';
  bool tight = true;
};
MdList ListOf(cmark_node* list);

// A task list item: 0 for an ordinary item, 1 unchecked, 2 checked.
int TaskState(cmark_node* item);

// A fenced code block's content begins on the line after its fence.
bool IsFenced(cmark_node* codeBlock);

// A table's alignment per column: 'l', 'c', 'r' or 0 (none given); a header row.
std::string TableAlignments(cmark_node* table);
bool IsHeaderRow(cmark_node* row);

}  // namespace dv
