// The benchmarks' text, made from a fixed list of words.
#include "bench/bench_text.h"

namespace dv::bench {

std::string WordLine(std::string start, std::uint32_t seed, int columns) {
  static constexpr const char* kWords[] = {"amber", "brook", "cedar", "dune", "ember", "fjord",
                                           "grove", "heath", "inlet", "jade", "knoll", "larch",
                                           "marsh", "north", "oasis", "pine"};
  std::string s = std::move(start);
  seed *= 2654435761u;
  while (static_cast<int>(s.size()) < columns) {
    seed = seed * 1103515245u + 12345u;
    s += ' ';
    s += kWords[(seed >> 16) % 16];
  }
  s.resize(columns);
  if (s.back() == ' ') s.back() = '.';  // every line is exactly `columns` wide on the screen
  return s;
}

}  // namespace dv::bench
