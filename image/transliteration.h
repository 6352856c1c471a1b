// The nearest ASCII for common typographic characters that code page 437 lacks: quotes,
// apostrophes, dashes, the ellipsis and the non-breaking spaces.
#pragma once

#include <optional>
#include <string_view>

namespace dv {

struct Transliteration {
  std::string_view ascii;  // what the character becomes
  std::string_view kind;   // the kind it is counted under ("quotation mark")
  std::string_view kinds;  // its plural
};

// The ASCII form of cp, when it is one of the characters mapped.
std::optional<Transliteration> TransliterationOf(char32_t cp);

}  // namespace dv
