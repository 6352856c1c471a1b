// The one place that calls libcmark-gfm: parsing, and reading its nodes.
#include "image/markdown_tree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace dv {

namespace {

struct ExtensionKind {
  std::string_view name;  // cmark's type string of the extension's node
  MdKind kind;
};

// KindOf looks these up by type string because the extensions' node types get their numbers when
// they are registered, so they can't be case labels. Header and body rows both become TableRow;
// IsHeaderRow tells them apart.
constexpr ExtensionKind kExtensionKinds[] = {
    {"table", MdKind::Table},         {"table_header", MdKind::TableRow},
    {"table_row", MdKind::TableRow},  {"table_cell", MdKind::TableCell},
    {"strikethrough", MdKind::Strikethrough}, {"tasklist", MdKind::Item},
};

// These are lookup names for cmark's registry. ParseMarkdown skips a name that is not found there,
// and its syntax then stays plain text.
constexpr const char* kExtensions[] = {"table", "strikethrough", "autolink", "tasklist"};

// cmark returns null for a string that a node does not have, and a string_view must not be built
// from null. The view copies nothing: it points into the node and ends with the tree.
std::string_view View(const char* s) { return s == nullptr ? std::string_view() : std::string_view(s); }

}  // namespace

// Frees the root with all its descendants, so node pointers and views taken from the tree must not
// outlive the MdTree.
void MdTreeDeleter::operator()(cmark_node* root) const { cmark_node_free(root); }

MdTree ParseMarkdown(std::string_view utf8) {
  // Registration has to come before the lookups below, which would otherwise find nothing. Calling
  // it for every document is harmless.
  cmark_gfm_core_extensions_ensure_registered();
  // With this option cmark replaces invalid UTF-8 sequences with U+FFFD instead of passing them
  // on.
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_VALIDATE_UTF8);
  for (const char* name : kExtensions) {
    if (cmark_syntax_extension* e = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser, e);
  }
  cmark_parser_feed(parser, utf8.data(), utf8.size());
  // Finishing hands over ownership of the root, so the parser can be freed while the tree lives
  // on.
  MdTree tree(cmark_parser_finish(parser));
  cmark_parser_free(parser);
  return tree;
}

MdKind KindOf(cmark_node* n) {
  switch (cmark_node_get_type(n)) {
    case CMARK_NODE_DOCUMENT: return MdKind::Document;
    case CMARK_NODE_BLOCK_QUOTE: return MdKind::BlockQuote;
    case CMARK_NODE_LIST: return MdKind::List;
    case CMARK_NODE_ITEM: return MdKind::Item;
    case CMARK_NODE_CODE_BLOCK: return MdKind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK: return MdKind::HtmlBlock;
    case CMARK_NODE_PARAGRAPH: return MdKind::Paragraph;
    case CMARK_NODE_HEADING: return MdKind::Heading;
    case CMARK_NODE_THEMATIC_BREAK: return MdKind::ThematicBreak;
    case CMARK_NODE_TEXT: return MdKind::Text;
    case CMARK_NODE_SOFTBREAK: return MdKind::SoftBreak;
    case CMARK_NODE_LINEBREAK: return MdKind::LineBreak;
    case CMARK_NODE_CODE: return MdKind::Code;
    case CMARK_NODE_HTML_INLINE: return MdKind::HtmlInline;
    case CMARK_NODE_EMPH: return MdKind::Emph;
    case CMARK_NODE_STRONG: return MdKind::Strong;
    case CMARK_NODE_LINK: return MdKind::Link;
    case CMARK_NODE_IMAGE: return MdKind::Image;
    default: break;
  }
  // Only types outside the switch get here; one whose name is not in the table becomes Other.
  const std::string_view type = View(cmark_node_get_type_string(n));
  for (const ExtensionKind& e : kExtensionKinds) {
    if (e.name == type) return e.kind;
  }
  return MdKind::Other;
}

cmark_node* FirstChild(cmark_node* n) { return cmark_node_first_child(n); }
cmark_node* Next(cmark_node* n) { return cmark_node_next(n); }
cmark_node* Parent(cmark_node* n) { return cmark_node_parent(n); }
std::string_view Literal(cmark_node* n) { return View(cmark_node_get_literal(n)); }
std::string_view Url(cmark_node* n) { return View(cmark_node_get_url(n)); }
int HeadingLevel(cmark_node* n) { return cmark_node_get_heading_level(n); }

std::uint32_t StartLine(cmark_node* n) {
  const int line = cmark_node_get_start_line(n);
  // A negative value cast to unsigned would become a huge line number, so everything below 1
  // becomes 0, the value for "not known".
  return line > 0 ? static_cast<std::uint32_t>(line) : 0;
}

std::uint32_t StartColumn(cmark_node* n) {
  const int column = cmark_node_get_start_column(n);
  return column > 0 ? static_cast<std::uint32_t>(column) : 0;
}

MdList ListOf(cmark_node* list) {
  MdList l;
  l.ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
  l.start = cmark_node_get_list_start(list);
  // Anything but a parenthesis gives '.', including a bullet list, which has no delimiter.
  l.delimiter = cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? ')' : '.';
  l.tight = cmark_node_get_list_tight(list) != 0;
  return l;
}

int TaskState(cmark_node* item) {
  // The type string is tested first because the checked query alone returns false for an ordinary
  // item too, which would make it look like an unchecked task.
  if (View(cmark_node_get_type_string(item)) != "tasklist") return 0;
  return cmark_gfm_extensions_get_tasklist_item_checked(item) ? 2 : 1;
}

bool IsFenced(cmark_node* codeBlock) {
  int length = 0, offset = 0;
  char fence = 0;
  return cmark_node_get_fenced(codeBlock, &length, &offset, &fence) != 0;
}

std::string TableAlignments(cmark_node* table) {
  const std::uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
  const std::uint8_t* a = cmark_gfm_extensions_get_table_alignments(table);
  // The string's size is the column count, and columns without an alignment hold a zero byte.
  // Left, none, right gives 'l', 0, 'r' with size 3, so it must not be read as a C string.
  std::string out(columns, '\0');
  for (std::uint16_t i = 0; a != nullptr && i < columns; ++i) out[i] = static_cast<char>(a[i]);
  return out;
}

bool IsHeaderRow(cmark_node* row) { return cmark_gfm_extensions_get_table_row_is_header(row) != 0; }

}  // namespace dv
