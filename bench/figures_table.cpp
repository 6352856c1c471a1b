// The benchmark's table: medians of every figure for docview and less, the ratio docview / less,
// and whether each target is met.
#include "bench/figures_table.h"

#include <algorithm>

namespace dv::bench {

const std::vector<Measure>& Measures() {
  static const std::vector<Measure> kMeasures = {
      {"line_down", "bytes per line down", "B", Measure::kRatioAtMost, 1.0},
      {"line_up", "bytes per line up", "B", Measure::kRatioAtMost, 1.0},
      {"page_down", "bytes per page down", "B", Measure::kRatioAtMost, 0.95},
      {"page_up", "bytes per page up", "B", Measure::kRatioAtMost, 0.95},
      {"home", "bytes for Home", "B", Measure::kRatioAtMost, 0.95},
      {"end", "bytes for End", "B", Measure::kRatioAtMost, 0.95},
      {"startup", "bytes at start-up", "B", Measure::kRatioAtMost, 1.05},
      {"quit", "bytes at quit", "B", Measure::kRatioAtMost, 2.0},
      {"burst_bytes", "200 Down at once: bytes", "B", Measure::kDocviewAtMost, 1024},
      {"burst_ms", "200 Down at once: time to final screen", "ms", Measure::kRatioAtMost, 1.0},
      {"slow_ms", "50 held Down at 9600 baud: time", "ms", Measure::kRatioAtMost, 0.5},
      {"slow_bytes", "50 held Down at 9600 baud: bytes", "B", Measure::kNone, 0},
      {"cpu_ms", "CPU per 1000 keys", "ms", Measure::kRatioAtMost, 2.0},
      {"rss_kb", "peak RSS (VmHWM)", "KB", Measure::kRatioAtMost, 1.2},
      {"maxrss_kb", "peak RSS as wait4 gives it", "KB", Measure::kNone, 0},
      {"startup_ms", "time to the first page", "ms", Measure::kNone, 0},
  };
  return kMeasures;
}

void FiguresTable::Add(const std::string& program, const std::map<std::string, double>& figures) {
  for (const auto& [id, value] : figures) values_[program][id].push_back(value);
}

double FiguresTable::Median(const std::string& program, const std::string& id) const {
  const auto p = values_.find(program);
  if (p == values_.end()) return 0;
  const auto v = p->second.find(id);
  if (v == p->second.end() || v->second.empty()) return 0;
  std::vector<double> sorted = v->second;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

int FiguresTable::Print(std::FILE* out) const {
  int missed = 0;
  std::fprintf(out, "%-42s %10s %10s %7s  %-12s %s\n", "measure (medians)", "docview", "less",
               "ratio", "target", "met");
  for (const Measure& m : Measures()) {
    const double a = Median("docview", m.id), b = Median("less", m.id);
    const double ratio = b > 0 ? a / b : 0;
    char target[32] = "-";
    const char* met = "";
    if (m.target == Measure::kRatioAtMost) {
      std::snprintf(target, sizeof target, "<= %.2fx", m.limit);
      met = ratio <= m.limit ? "yes" : "no";
    } else if (m.target == Measure::kDocviewAtMost) {
      std::snprintf(target, sizeof target, "<= %.0f %s", m.limit, m.unit);
      met = a <= m.limit ? "yes" : "no";
    }
    if (met[0] == 'n') ++missed;
    char label[64];
    std::snprintf(label, sizeof label, "%s (%s)", m.label, m.unit);
    std::fprintf(out, "%-42s %10.1f %10.1f %7.2f  %-12s %s\n", label, a, b, ratio, target, met);
  }
  return missed;
}

void FiguresTable::PrintRaw(std::FILE* out) const {
  for (const Measure& m : Measures()) {
    for (const auto& [program, figures] : values_) {
      const auto v = figures.find(m.id);
      if (v == figures.end()) continue;
      std::fprintf(out, "%-12s %-8s", m.id, program.c_str());
      for (double x : v->second) std::fprintf(out, " %9.1f", x);
      std::fprintf(out, "\n");
    }
  }
}

}  // namespace dv::bench
