// The benchmark's table: medians of every figure for docview and less, the ratio docview / less,
// and whether each target is met.
#include "bench/figures_table.h"

#include <algorithm>

namespace dv::bench {

// Keeps the runs' figures by program and id and reduces them to medians only while printing. Add
// appends values, and the summary printers read them back through Median, where a figure without
// values counts as 0. Measures gives Print and PrintRaw their rows and order, so an id there must
// match the key a run reports. PrintCalls and PrintSizes instead look for ids built from a prefix
// or a size suffix. Nothing is cached, so a table shows whatever was added before it was printed.
const std::vector<Measure>& Measures() {
  static const std::vector<Measure> kMeasures = {
      {"line_down", "bytes per line down", "B", Measure::kRatioAtMost, 1.0},
      {"line_up", "bytes per line up", "B", Measure::kRatioAtMost, 1.0},
      {"page_down", "bytes per page down", "B", Measure::kRatioAtMost, 0.90},
      {"page_up", "bytes per page up", "B", Measure::kRatioAtMost, 0.95},
      {"home", "bytes for Home", "B", Measure::kRatioAtMost, 0.95},
      {"end", "bytes for End", "B", Measure::kRatioAtMost, 0.95},
      {"startup", "bytes at start-up", "B", Measure::kRatioAtMost, 1.05},
      {"quit", "bytes at quit", "B", Measure::kRatioAtMost, 2.0},
      {"burst_bytes", "200 Down at once: bytes", "B", Measure::kDocviewAtMost, 1024},
      {"burst_ms", "200 Down at once: time to final screen", "ms", Measure::kRatioAtMost, 1.0},
      {"slow_ms", "50 held Down at 9600 baud: time", "ms", Measure::kRatioAtMost, 0.7},
      {"slow_bytes", "50 held Down at 9600 baud: bytes", "B", Measure::kNone, 0},
      {"fast_ms", "20 held PgDn at 38400 baud: time", "ms", Measure::kRatioAtMost, 0.35},
      {"fast_bytes", "20 held PgDn at 38400 baud: bytes", "B", Measure::kNone, 0},
      {"cpu_ms", "CPU per 1000 keys", "ms", Measure::kRatioAtMost, 1.0},
      {"cpu_ms_user", "  of it in the program", "ms", Measure::kNone, 0},
      {"cpu_ms_system", "  of it in the kernel", "ms", Measure::kNone, 0},
      {"rss_kb", "peak RSS (VmHWM)", "KB", Measure::kRatioAtMost, 1.2},
      {"maxrss_kb", "peak RSS as wait4 gives it", "KB", Measure::kNone, 0},
      {"startup_ms", "time to the first page", "ms", Measure::kNone, 0},
  };
  return kMeasures;
}

// Creates the program's and the figure's entries on first use. Values stay in the order of the
// calls, and a run that lacks a figure adds nothing, so the lists can differ in length.
void FiguresTable::Add(const std::string& program, const std::map<std::string, double>& figures) {
  for (const auto& [id, value] : figures) values_[program][id].push_back(value);
}

double FiguresTable::Median(const std::string& program, const std::string& id) const {
  const auto p = values_.find(program);
  if (p == values_.end()) return 0;
  const auto v = p->second.find(id);
  if (v == p->second.end() || v->second.empty()) return 0;
  // Sorts a copy, which leaves the stored values in run order for PrintRaw.
  std::vector<double> sorted = v->second;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  // With an even count the two middle values are averaged: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5,
  // while 1, 2, 9 gives 2.
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

int FiguresTable::Print(std::FILE* out) const {
  int missed = 0;
  std::fprintf(out, "%-42s %10s %10s %7s  %-12s %s\n", "measure (medians)", "docview", "less",
               "ratio", "target", "met");
  for (const Measure& m : Measures()) {
    const double a = Median("docview", m.id), b = Median("less", m.id);
    if (a == 0 && b == 0) continue;  // a scenario left out of this run
    const double ratio = b > 0 ? a / b : 0;
    char target[32] = "-";
    const char* met = "";
    if (m.target == Measure::kRatioAtMost) {
      std::snprintf(target, sizeof target, "<= %.2fx", m.limit);
      met = ratio <= m.limit ? "yes" : "no";
    } else if (m.target == Measure::kDocviewAtMost) {
      std::snprintf(target, sizeof target, "<= %.0f %s", m.limit, m.unit);
      // Here docview's own median is held to the limit; less's is printed but has no say.
      met = a <= m.limit ? "yes" : "no";
    }
    // A measure without a target leaves met empty, so its first character is the terminator and
    // the row is not counted.
    if (met[0] == 'n') ++missed;
    char label[64];
    std::snprintf(label, sizeof label, "%s (%s)", m.label, m.unit);
    std::fprintf(out, "%-42s %10.1f %10.1f %7.2f  %-12s %s\n", label, a, b, ratio, target, met);
  }
  return missed;
}

// Both medians are divided by keys, so it must not be 0.
void FiguresTable::PrintCalls(std::FILE* out, int keys) const {
  std::vector<std::string> ids;  // every call either program made, the total last
  // Gathers the ids from both programs, so a call that just one of them makes still gets a row,
  // with 0 for the other. The search of ids keeps a call made by both from appearing twice.
  for (const auto& [program, figures] : values_)
    for (const auto& [id, v] : figures)
      if (id.rfind("calls_", 0) == 0 && id != "calls_total" &&
          std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  // Added after the sort, since sorting would place it among the other names.
  ids.push_back("calls_total");
  std::fprintf(out, "%-16s %10s %10s\n", "call", "docview", "less");
  for (const std::string& id : ids) {
    const double a = Median("docview", id) / keys, b = Median("less", id) / keys;
    // Anything under 0.005 would print as 0.00; the row stays if either program reaches that.
    if (a < 0.005 && b < 0.005) continue;
    // Skips the six characters of "calls_", which every id in the list starts with.
    std::fprintf(out, "%-16s %10.2f %10.2f%s\n", id.c_str() + 6, a, b,
                 id == "calls_total" ? (a <= b ? "  target <= less: met" : "  target <= less: no")
                                     : "");
  }
}

// Less's figures are shown for comparison only; the targets set docview against itself. As in
// PrintCalls, keys must not be 0.
int FiguresTable::PrintSizes(std::FILE* out, const std::vector<std::string>& sizes,
                             int keys) const {
  int missed = 0;
  const double lineAt25 = Median("docview", "line_down@80x25");
  const double pageAt25 = Median("docview", "page_down@80x25");
  const double cpuAt25 = Median("docview", "cpu_ms@80x25");
  std::fprintf(out, "%-8s %12s %10s %12s %10s %12s %10s  %s\n", "size", "line down B", "less",
               "page down B", "less", "us per key", "less", "docview against its 80x25");
  for (const std::string& size : sizes) {
    const std::string at = "@" + size;
    const double line = Median("docview", "line_down" + at);
    const double page = Median("docview", "page_down" + at);
    // Turns milliseconds for the whole run into microseconds per key: 50 ms over 1000 keys is 50.
    const double cpu = Median("docview", "cpu_ms" + at) * 1000 / keys;
    const double lineRatio = lineAt25 > 0 ? line / lineAt25 : 0;
    const double pageRatio = pageAt25 > 0 ? page / pageAt25 : 0;
    // The baseline gets the same conversion, so the factor cancels and the ratio is that of the
    // two medians.
    const double cpuRatio = cpuAt25 > 0 ? cpu / (cpuAt25 * 1000 / keys) : 0;
    // Line bytes are bounded on both sides, page bytes only from above: a line ratio of 0.90
    // misses, a page ratio of 0.90 does not. Without a baseline the line ratio is 0, which also
    // misses.
    const bool bytesMet = lineRatio <= 1.05 && lineRatio >= 0.95 && pageRatio <= 1.05;
    const bool cpuMet = cpuRatio <= 1.2;
    // Each negated bool adds 0 or 1, so one size can count as two misses.
    missed += !bytesMet + !cpuMet;
    std::fprintf(out, "%-8s %12.1f %10.1f %12.0f %10.0f %12.1f %10.1f  line %.2f page %.2f (<= "
                 "1.05: %s), CPU %.2f (<= 1.2: %s)\n",
                 size.c_str(), line, Median("less", "line_down" + at), page,
                 Median("less", "page_down" + at), cpu, Median("less", "cpu_ms" + at) * 1000 / keys,
                 lineRatio, pageRatio, bytesMet ? "yes" : "no", cpuRatio, cpuMet ? "yes" : "no");
  }
  return missed;
}

// Walks the measures first and the programs within each, so the programs' values for one measure
// stand on neighbouring lines. Ids outside Measures, such as the per-call and per-size ones, are
// not printed.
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
