// Number conversion to and from text.
#include "screen/numbers.h"

#include "screen/console.h"

namespace dv {

// Turns 32-bit integers into padded text and parses them back, with no state between calls. The
// parser walks one index over blanks, sign and digits, and its failures after the blanks leave
// through one lambda that sets the position and yields 0. Callers must look at position, since 0
// is also a valid value.
std::string NumberToText(std::int32_t value, int minimumWidth) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < minimumWidth)
    digits.insert(0, static_cast<std::size_t>(minimumWidth) - digits.size(), ' ');
  if (digits.size() > kMaxString) digits.resize(kMaxString);
  return digits;
}

std::int32_t TextToNumber(std::string_view text, int& position) {
  const int length = static_cast<int>(text.size());
  int i = 0;
  while (i < length && text[i] == ' ') ++i;
  if (i == length) {
    position = length + 1;
    return 0;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // Turns a 0-based index into the 1-based position: "12x" stops at index 2 and reports 3, and a
  // lone "-" reports 2, just past its end.
  auto fail = [&](int at) {
    position = at + 1;
    return 0;
  };
  if (i < length && text[i] == '$') {
    // Hexadecimal: up to eight digits, taken as the 32-bit pattern.
    ++i;
    if (i == length) return fail(i);
    std::uint64_t value = 0;
    for (; i < length; ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return fail(i);
      }
      value = value * 16 + static_cast<std::uint64_t>(digit);
      // Checking after each digit keeps the 64-bit value from overflowing, however long the text
      // is.
      if (value > 0xFFFFFFFFull) return fail(i);
    }
    position = 0;
    auto pattern = static_cast<std::uint32_t>(value);
    // Negates modulo 2^32, so "$FFFFFFFF" and "-$1" both give -1.
    if (negative) pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
  }
  if (i == length) return fail(i);
  std::int64_t value = 0;
  // The negative range reaches one further, so "-2147483648" is accepted while "2147483648" fails
  // at its last digit, position 10.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fail(i);
    value = value * 10 + (c - '0');
    if (value > limit) return fail(i);
  }
  position = 0;
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace dv
