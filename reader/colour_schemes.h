// The 19 colour schemes.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace dv {

constexpr std::uint8_t kSchemeCount = 19;

struct ColourScheme {
  std::uint8_t normalAttr;
  std::uint8_t highlightAttr;
  std::uint8_t barAttr;
};

// Row n of the table; a number above 18 gives scheme 18.
ColourScheme SchemeFor(std::uint8_t n);
void SetColourScheme(ReaderGlobals& globals, std::uint8_t n);

}  // namespace dv
