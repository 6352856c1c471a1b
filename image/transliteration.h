// The nearest ASCII for common typographic characters that code page 437 lacks: quotes,
// apostrophes, dashes, the ellipsis and the non-breaking spaces; signs, arrows and Latin
// letters with accents that code page 437 has no glyph for.
#pragma once

#include <optional>
#include <string_view>

namespace dv {

struct Transliteration {
  std::string_view ascii;  // what the character becomes
  std::string_view kind;   // the kind it is counted under ("quotation mark")
  std::string_view kinds;  // its plural
  bool evenWithGlyph = false;  // written as ASCII even where code page 437 has a glyph for it
};

// The ASCII form of cp, when it is one of the characters mapped.
std::optional<Transliteration> TransliterationOf(char32_t cp);

}  // namespace dv
