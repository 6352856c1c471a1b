// Anchors of Markdown headings named as GitHub names them, and the fragment of a link to one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dv {

// The anchor of a heading whose text is `text` (UTF-8): lower case, punctuation and symbols
// dropped, each blank a hyphen.
std::string HeadingSlug(std::string_view text);

// Gives repeated slugs the suffixes -1, -2, ... in order, as GitHub does.
std::vector<std::string> UniqueSlugs(const std::vector<std::string>& slugs);

// The fragment of a link destination "#..." with its %XX escapes decoded.
std::string DecodeFragment(std::string_view fragment);

}  // namespace dv
