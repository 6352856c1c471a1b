// Choosing link label digits over a sliding window of lines.
#include "image/link_labels.h"

#include <array>

namespace dv {

LabelChoice ChooseLabels(const std::vector<std::uint32_t>& lines) {
  LabelChoice c;
  c.digits.resize(lines.size());
  // For each digit, the index of the last link given it (lines.size() when none yet).
  std::array<std::size_t, 9> last;
  last.fill(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto inWindow = [&](std::size_t j) {
      return j < lines.size() && lines[i] - lines[j] < kLinkWindowLines;
    };
    std::size_t chosen = 9;
    for (std::size_t d = 0; d < 9 && chosen == 9; ++d) {
      if (!inWindow(last[d])) chosen = d;
    }
    if (chosen == 9) {  // nine digits within the window: reuse the one given longest ago
      chosen = 0;
      for (std::size_t d = 1; d < 9; ++d) {
        if (last[d] < last[chosen]) chosen = d;
      }
      c.shared.emplace_back(i, last[chosen]);
    }
    last[chosen] = i;
    c.digits[i] = static_cast<std::uint8_t>('1' + chosen);
  }
  return c;
}

}  // namespace dv
