// Readable names for texts used as test cases.
#include "tests/support/case_names.h"

#include <array>

namespace dv::test {

namespace {

// Turns a text into a name in one pass: letters and digits are kept, a few control characters
// become words, and everything else only marks a gap that the next kept piece turns into an
// underscore.
struct SpeltOut {
  char c;
  std::string_view word;
};

constexpr std::array<SpeltOut, 3> kSpeltOut = {{{'\x1b', "Esc"}, {'\r', "Enter"}, {'\b', "Bs"}}};

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string ReadableName(std::string_view text) {
  std::string name;
  bool gap = false;
  auto append = [&](std::string_view piece) {
    // Waiting for a later piece keeps underscores off both ends: " a--b " gives "a_b".
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += piece;
  };
  for (const char c : text) {
    if (IsAlnum(c)) {
      append(std::string_view(&c, 1));
      continue;
    }
    bool spelt = false;
    for (const SpeltOut& s : kSpeltOut) {
      if (s.c == c) {
        append(s.word);
        spelt = true;
      }
    }
    if (!spelt) gap = true;
  }
  return name.empty() ? "Empty" : name;
}

}  // namespace dv::test
