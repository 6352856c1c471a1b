// Reading UTF-8: one sequence at a time, the first invalid byte, and a character's name for
// messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

struct Decoded {
  char32_t cp = 0;
  std::size_t length = 0;  // 0: not valid UTF-8
};

// One UTF-8 sequence at i: shortest forms only, no surrogates, nothing above U+10FFFF.
Decoded DecodeUtf8(std::string_view s, std::size_t i);

// The index of the first byte that starts no valid UTF-8 sequence, or the size when all is valid.
std::size_t FirstInvalidUtf8(std::string_view s);

// "U+20AC '€'".
std::string CodePointName(char32_t cp);

}  // namespace dv
