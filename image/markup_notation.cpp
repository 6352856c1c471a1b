// Reading one backslash escape of a text-mode document file.
#include "image/markup_notation.h"

#include <algorithm>

#include "image/document_image.h"
#include "screen/numbers.h"

namespace dv {

namespace {

// The table is searched both ways, by letter in ReadEscape and by byte in ShortEscapeFor, so a
// letter or byte entered twice would leave the later entry unreachable.
struct ShortEscape {
  char letter;
  std::uint8_t byte;
};

// Lower case switches a style on, the capital switches it off.
constexpr ShortEscape kShortEscapes[] = {
    {'t', kCodeTab},         {'b', kCodeBoldOn},     {'B', kCodeBoldOff},
    {'u', kCodeUnderlineOn}, {'U', kCodeUnderlineOff}, {'i', kCodeItalicOn},
    {'I', kCodeItalicOff},   {'\\', '\\'},
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Kind and length keep their defaults, Error and 1, so a failed escape covers just the backslash.
Escape Fail(std::string message) {
  Escape e;
  e.message = std::move(message);
  return e;
}

// "[name]" at s[i]; the escape's first two characters are before it.
Escape Named(std::string_view s, std::size_t i, EscapeKind kind, std::uint8_t label) {
  // The rule is shown in the form that was written: \#[name], \>[name] or \3[name].
  const char second = kind == EscapeKind::Anchor ? '#' : label != 0 ? static_cast<char>(label) : '>';
  const std::string form = std::string("\\") + second + "[name]";
  const std::string rule = "a name is 1 to " + std::to_string(kMaxAnchorName) +
                           " letters, digits, '-', '_' or '.' in brackets, as in " +
                           form;
  // The text may end right after the first two characters, so the bound is tested before s[i] is
  // read.
  if (i >= s.size() || s[i] != '[') return Fail(rule);
  std::size_t end = i + 1;
  while (end < s.size() && IsAnchorNameChar(s[end])) ++end;
  // For "\#[find]" at position 0, i is 2 and end stops at the bracket, 7: the name has 7 - 2 - 1 =
  // 4 characters and the whole escape 7 + 1 - 0 = 8.
  const std::size_t nameLength = end - i - 1;
  if (end >= s.size() || s[end] != ']' || nameLength == 0 || nameLength > kMaxAnchorName)
    return Fail(rule);
  Escape e;
  e.kind = kind;
  e.name = std::string(s.substr(i + 1, nameLength));
  e.label = label;
  e.length = end + 1 - (i - 2);
  return e;
}

}  // namespace

std::string_view BadEscapeMessage() {
  return "a backslash starts an escape: \\xHH for the byte HH, \\\\ for a backslash, \\t tab, "
         "\\b \\B bold, \\u \\U underline, \\i \\I italic on and off, \\#[name] an anchor, "
         "\\>[name] or \\1[name] .. \\9[name] a link";
}

// Plain ASCII ranges keep the result independent of the locale and exclude bytes above 127.
bool IsAnchorNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// The caller must have found the backslash at s[i]; it is not tested here.
Escape ReadEscape(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return Fail(std::string(BadEscapeMessage()));
  const char c = s[i + 1];
  for (const ShortEscape& e : kShortEscapes) {
    if (e.letter == c) {
      Escape out;
      out.kind = EscapeKind::Byte;
      out.byte = e.byte;
      out.length = 2;
      return out;
    }
  }
  // Exactly two digits are taken: "\x414" is the byte 41 followed by the character 4, while "\x4"
  // at the end of the text falls through to the error.
  if (c == 'x' && i + 3 < s.size() && IsHexDigit(s[i + 2]) && IsHexDigit(s[i + 3])) {
    int position = 0;
    Escape out;
    out.kind = EscapeKind::Byte;
    // The "$" prefix selects hexadecimal. Both digits are already checked and FF is 255, so the
    // value fits the byte.
    out.byte = static_cast<std::uint8_t>(TextToNumber("$" + std::string(s.substr(i + 2, 2)), position));
    out.length = 4;
    return out;
  }
  if (c == '#') return Named(s, i + 2, EscapeKind::Anchor, 0);
  if (c == '>') return Named(s, i + 2, EscapeKind::Link, 0);
  // The label keeps the digit's character code, not its value, so 0 stays free to mean no label.
  // "\0" matches nothing and fails below.
  if (c >= '1' && c <= '9') return Named(s, i + 2, EscapeKind::Link, static_cast<std::uint8_t>(c));
  return Fail(std::string(BadEscapeMessage()));
}

std::optional<char> ShortEscapeFor(std::uint8_t byte) {
  const auto hit = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
                                [&](const ShortEscape& e) { return e.byte == byte; });
  if (hit == std::end(kShortEscapes)) return std::nullopt;
  return hit->letter;
}

}  // namespace dv
