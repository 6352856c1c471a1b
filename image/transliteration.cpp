// The transliteration table.
#include "image/transliteration.h"

#include <algorithm>
#include <iterator>

namespace dv {

namespace {

// Finds an ASCII replacement for a character, along with the singular and plural names of its
// kind. The lookup tries an explicit table first, then the range of combining accents, then a
// string of base letters indexed by code point; a character that none of them covers yields
// nothing.
struct Kind {
  std::string_view one;
  std::string_view many;
};

constexpr Kind kQuotes = {"quotation mark", "quotation marks"};
constexpr Kind kApostrophes = {"apostrophe", "apostrophes"};
constexpr Kind kDashes = {"dash", "dashes"};
constexpr Kind kEllipses = {"ellipsis", "ellipses"};
// TransliterationOf tells this kind from the others by its singular text, so no other kind may
// share that wording.
constexpr Kind kSpaces = {"non-breaking space", "non-breaking spaces"};
constexpr Kind kSigns = {"copyright or trade mark sign", "copyright or trade mark signs"};
constexpr Kind kArrows = {"arrow", "arrows"};
constexpr Kind kTimes = {"multiplication sign", "multiplication signs"};
constexpr Kind kLetters = {"accented letter", "accented letters"};
constexpr Kind kAccents = {"combining accent", "combining accents"};

// The base letter of every Latin letter from U+00C0 to U+017F (a blank where there is none
// or the letter takes two, as in the table above).
constexpr std::string_view kBaseLetters =
    "AAAAAA CEEEEIIIIDNOOOOO OUUUUY  aaaaaa ceeeeiiiidnooooo ouuuuy y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi  JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo  RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The code point of the first character in kBaseLetters, so the two must change together: U+00E9
// gives 0xE9 - 0xC0 = 41, and the character at 41 is e.
constexpr char32_t kFirstLetter = 0xC0;

struct Entry {
  char32_t cp;
  std::string_view ascii;
  Kind kind;
};

// Searched from the front, so the order is free as long as no code point appears twice; the first
// would win.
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
    {0x00D7, "x", kTimes},        {0x0152, "OE", kLetters},     {0x0153, "oe", kLetters},
    {0x00DE, "Th", kLetters},     {0x00FE, "th", kLetters},     {0x0132, "IJ", kLetters},
    {0x0133, "ij", kLetters},
};

}  // namespace

std::optional<Transliteration> TransliterationOf(char32_t cp) {
  const auto hit = std::find_if(std::begin(kTable), std::end(kTable),
                                [&](const Entry& e) { return e.cp == cp; });
  if (hit != std::end(kTable))
    return Transliteration{hit->ascii, hit->kind.one, hit->kind.many, hit->kind.one == kSpaces.one};
  // The empty text is an answer of its own: the accent is replaced by no characters, unlike the
  // nullopt below.
  if (cp >= 0x300 && cp <= 0x36F) return Transliteration{"", kAccents.one, kAccents.many};
  // The range tests must precede the index, which could otherwise fall outside the string. A blank
  // there means no single base letter, so U+00F7 goes on to nullopt.
  if (cp >= kFirstLetter && cp < kFirstLetter + kBaseLetters.size() &&
      kBaseLetters[cp - kFirstLetter] != ' ')
    return Transliteration{kBaseLetters.substr(cp - kFirstLetter, 1), kLetters.one, kLetters.many};
  return std::nullopt;
}

}  // namespace dv
