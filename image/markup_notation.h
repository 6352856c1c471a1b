// The backslash notation of a text-mode document file: byte escapes, short names for the tab
// and the style codes, named anchors and links to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

enum class EscapeKind {
  Byte,    // one document byte
  Anchor,  // \#[name]: names the line it stands in; no bytes
  Link,    // \>[name] or \1[name] .. \9[name]: a marker and the named line's number
  Error,
};

struct Escape {
  EscapeKind kind = EscapeKind::Error;
  std::size_t length = 1;   // characters the escape takes in the file
  std::uint8_t byte = 0;    // Byte
  std::string name;         // Anchor, Link
  std::uint8_t label = 0;   // Link: the label digit '1' .. '9', or 0 for a bare marker
  std::string message;      // Error
};

constexpr std::size_t kMaxAnchorName = 32;

// Reads the escape that starts with the backslash at s[i].
Escape ReadEscape(std::string_view s, std::size_t i);

// The short escape letter for a markup byte ('t' for the tab, 'b' for bold on, ...), if any.
std::optional<char> ShortEscapeFor(std::uint8_t byte);

bool IsAnchorNameChar(char c);

// The message for a backslash that starts no escape.
std::string_view BadEscapeMessage();

}  // namespace dv
