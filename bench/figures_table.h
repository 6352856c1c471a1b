// The benchmark's figures: every run's values kept per program, their medians, and the table
// of medians against the targets.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace dv::bench {

// A measure of the table and the target it is held to.
struct Measure {
  const char* id;     // the figure's name in a run's results
  const char* label;
  const char* unit;
  enum Target { kNone, kRatioAtMost, kDocviewAtMost } target;
  double limit;
};

// The table's rows, in order.
const std::vector<Measure>& Measures();

class FiguresTable {
 public:
  // Adds one run's figures for the program ("docview" or "less").
  void Add(const std::string& program, const std::map<std::string, double>& figures);
  // The median of the program's values for the figure; 0 without values.
  double Median(const std::string& program, const std::string& id) const;
  // Prints the medians, ratios and targets; the number of targets missed.
  int Print(std::FILE* out) const;
  // Prints the medians of the system calls a key costs (figures calls_NAME over `keys`).
  void PrintCalls(std::FILE* out, int keys) const;
  // Prints the figures of each terminal size (figures NAME@SIZE) and holds docview's to its
  // own at 80x25: line and page bytes within 5%, CPU at most 1.2 times; the targets missed.
  int PrintSizes(std::FILE* out, const std::vector<std::string>& sizes, int keys) const;
  // Prints every run's value of every figure.
  void PrintRaw(std::FILE* out) const;

 private:
  std::map<std::string, std::map<std::string, std::vector<double>>> values_;  // program, id
};

}  // namespace dv::bench
