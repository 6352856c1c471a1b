// GitHub's anchor rule for headings.
#include "image/heading_slugs.h"

#include <set>

#include "image/utf8_text.h"
#include "screen/cp437.h"

namespace dv {

namespace {

// Letters and digits outside ASCII stay; punctuation, symbols and pictographs go.
bool KeptOutsideAscii(char32_t cp) {
  // HeadingSlug asks this after its own ASCII test, so ASCII punctuation such as '!' (0x21) is
  // dropped by this line too.
  if (cp < 0xC0) return false;                       // Latin-1 punctuation and symbols
  if (cp == 0xD7 || cp == 0xF7) return false;        // multiplication and division signs
  if (cp >= 0x2000 && cp <= 0x2BFF) return false;    // punctuation, arrows, symbols, dingbats
  if (cp >= 0x3000 && cp <= 0x303F) return false;    // CJK punctuation
  if (cp >= 0xFE00 && cp <= 0xFE0F) return false;    // variation selectors
  if (cp >= 0x1F000) return false;                   // emoji and other pictographs
  return true;
}

// In each range the small letter lies 32 above its capital, as 0x410 to 0x430; 0xD7 is left out
// because adding 32 would turn a multiplication sign into a division sign. Other letters pass
// unchanged.
char32_t LowerCase(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;  // Latin-1 capitals
  if (cp >= 0x391 && cp <= 0x3A9) return cp + 32;              // Greek capitals
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;              // Cyrillic capitals
  return cp;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HeadingSlug(std::string_view text) {
  std::string slug;
  for (std::size_t i = 0; i < text.size();) {
    Decoded d = DecodeUtf8(text, i);
    // A length of 0 means no character could be decoded; stepping over one byte keeps the loop
    // moving, and U+FFFD passes KeptOutsideAscii, so it shows up in the slug.
    if (d.length == 0) d = {0xFFFD, 1};
    i += d.length;
    const char32_t cp = LowerCase(d.cp);
    // Blanks are not merged: "A & B" gives "a--b", since the '&' vanishes between two hyphens.
    if (cp == ' ') {
      slug += '-';
    } else if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') || cp == '-' || cp == '_') {
      slug += static_cast<char>(cp);
    } else if (KeptOutsideAscii(cp)) {
      AppendUtf8(slug, cp);
    }
  }
  return slug;
}

// Suffixed names are also entered in the taken set, so a later heading cannot collide with one:
// "a", "a", "a-1" become "a", "a-1", "a-1-1". The result keeps the order and length of the input.
std::vector<std::string> UniqueSlugs(const std::vector<std::string>& slugs) {
  std::vector<std::string> out;
  std::set<std::string> taken;
  for (const std::string& s : slugs) {
    std::string name = s;
    for (int n = 1; taken.count(name) != 0; ++n) name = s + "-" + std::to_string(n);
    taken.insert(name);
    out.push_back(name);
  }
  return out;
}

std::string DecodeFragment(std::string_view fragment) {
  std::string out;
  for (std::size_t i = 0; i < fragment.size(); ++i) {
    // Both digits must exist and be hexadecimal, which keeps HexValue's -1 out of the sum below;
    // an incomplete "%4" is copied as it stands.
    if (fragment[i] == '%' && i + 2 < fragment.size() && HexValue(fragment[i + 1]) >= 0 &&
        HexValue(fragment[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(fragment[i + 1]) * 16 + HexValue(fragment[i + 2]));
      // With the loop's own step this passes the whole escape, so decoded text is not decoded
      // again: "%2541" gives "%41".
      i += 2;
    } else {
      out += fragment[i];
    }
  }
  return out;
}

}  // namespace dv
