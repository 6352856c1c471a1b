// The transliteration table.
#include "image/transliteration.h"

#include <algorithm>
#include <iterator>

namespace dv {

namespace {

struct Kind {
  std::string_view one;
  std::string_view many;
};

constexpr Kind kQuotes = {"quotation mark", "quotation marks"};
constexpr Kind kApostrophes = {"apostrophe", "apostrophes"};
constexpr Kind kDashes = {"dash", "dashes"};
constexpr Kind kEllipses = {"ellipsis", "ellipses"};
constexpr Kind kSpaces = {"non-breaking space", "non-breaking spaces"};
constexpr Kind kSigns = {"copyright or trade mark sign", "copyright or trade mark signs"};
constexpr Kind kArrows = {"arrow", "arrows"};
constexpr Kind kTimes = {"multiplication sign", "multiplication signs"};

struct Entry {
  char32_t cp;
  std::string_view ascii;
  Kind kind;
};

constexpr Entry kTable[] = {
    {0x201C, "\"", kQuotes},      {0x201D, "\"", kQuotes},      {0x201E, "\"", kQuotes},
    {0x201F, "\"", kQuotes},      {0x2033, "\"", kQuotes},      {0x2018, "'", kApostrophes},
    {0x2019, "'", kApostrophes},  {0x201A, "'", kApostrophes},  {0x201B, "'", kApostrophes},
    {0x2032, "'", kApostrophes},  {0x2010, "-", kDashes},       {0x2011, "-", kDashes},
    {0x2012, "-", kDashes},       {0x2013, "-", kDashes},       {0x2014, "-", kDashes},
    {0x2015, "-", kDashes},       {0x2212, "-", kDashes},       {0x2026, "...", kEllipses},
    {0x00A0, " ", kSpaces},       {0x202F, " ", kSpaces},       {0x2007, " ", kSpaces},
    {0x00A9, "(c)", kSigns},      {0x00AE, "(R)", kSigns},      {0x2122, "(TM)", kSigns},
    {0x21D0, "<=", kArrows},      {0x21D2, "=>", kArrows},      {0x21D4, "<=>", kArrows},
    {0x00D7, "x", kTimes},
};

}  // namespace

std::optional<Transliteration> TransliterationOf(char32_t cp) {
  const auto hit = std::find_if(std::begin(kTable), std::end(kTable),
                                [&](const Entry& e) { return e.cp == cp; });
  if (hit == std::end(kTable)) return std::nullopt;
  return Transliteration{hit->ascii, hit->kind.one, hit->kind.many};
}

}  // namespace dv
