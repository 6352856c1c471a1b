// The label digits of links laid out by mkdocview: the reader follows the first link on its
// screen (and the line below it) whose label is the key pressed, so no two links within 24
// lines may share a digit if every link is to work wherever it is seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dv {

constexpr std::uint32_t kLinkWindowLines = 24;  // the 23 lines on the screen and the one below

struct LabelChoice {
  std::vector<std::uint8_t> digits;  // '1' .. '9', one per link
  // Links that had to share a digit with an earlier one within the window: (link, earlier).
  std::vector<std::pair<std::size_t, std::size_t>> shared;
};

// lines: the body line of every link, in document order (never decreasing). Each link gets the
// smallest digit that no link within the window before it has; where nine are taken, the digit
// used longest ago. That is as good as any choice can be: a window holds no more different
// digits than it has links.
LabelChoice ChooseLabels(const std::vector<std::uint32_t>& lines);

}  // namespace dv
