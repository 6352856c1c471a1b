// The benchmarks' text: lines of words that differ from line to line, so that neither program
// can send a line again as a copy of the one before.
#pragma once

#include <cstdint>
#include <string>

namespace dv::bench {

// A line that starts with `start` and is filled with words to exactly `columns` columns; `seed`
// picks the words (the line's number gives every line its own).
std::string WordLine(std::string start, std::uint32_t seed, int columns);

}  // namespace dv::bench
