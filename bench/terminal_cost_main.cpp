// Terminal cost of docview against less: both show the same text in an 80x25 pseudo-terminal
// (TERM=xterm-256color) and go through the same moves, in alternating runs (docview, less,
// docview, less, ...); the table gives the medians, the ratio docview / less and the targets.
//
//   terminal_cost_bench [--pairs N] [--only SCENARIO] [--no-sizes] [--strace PATH] [--bin DIR]
//                       [--less PATH] [--adapter NAME] [--valgrind PATH] [--raw] [--dump]
//
// --pairs: runs of each scenario per program (default 5); --only: only the scenarios whose name
// starts so (moves, burst, slow, 38400, 1000, calls, size, instructions); --no-sizes: not the
// terminal sizes; --strace: the strace that counts system calls; --valgrind: the valgrind whose
// callgrind counts instructions (one run of each, in the first pair: the count hardly varies
// from run to run); --bin: the folder of mkdocview and of
// the docview it stamps; --adapter: docview's display adapter (default vga, in colour; mono
// shows the terminal's own colours, as less does); --raw: every run's figures too; --dump: the
// bytes of the first line move and page move of each program.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/figures_table.h"
#include "bench/terminal_scenarios.h"

#ifndef DOCVIEW_BIN_DIR
#define DOCVIEW_BIN_DIR "."
#endif

namespace dv::bench {
namespace {

constexpr int kCpuKeys = 1000;
constexpr int kCallKeys = 200;

struct TerminalSize {
  int columns, rows;
};
constexpr TerminalSize kSizes[] = {{80, 24}, {80, 25}, {132, 43}, {200, 60}, {400, 120}};

std::string SizeName(const TerminalSize& size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// The programs at another terminal size: docview centres its 80x25 screen (on 24 rows the
// status bar's row is the last and the title row is not shown); less fills the terminal.
Program AtSize(const Program& p, const TerminalSize& size) {
  Program q = p;
  q.columns = size.columns;
  q.rows = size.rows;
  if (p.name == "docview") {
    const int top = std::max(0, (size.rows - 25) / 2);
    q.textLeft = std::max(0, (size.columns - 80) / 2);
    q.firstRow = size.rows < 25 ? 1 : top + 2;
  } else {
    q.pageRows = q.pageStep = size.rows - 1;
    q.lastTop = kLines - size.rows + 2;
  }
  return q;
}

// The figures of one run under another name: "line_down" becomes "line_down@80x25".
std::map<std::string, double> Named(const std::map<std::string, double>& figures,
                                    const std::string& suffix) {
  std::map<std::string, double> named;
  for (const auto& [id, value] : figures) named[id + suffix] = value;
  return named;
}

// The bytes as C escapes, for --dump.
std::string Escaped(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      s += '\n';
    } else if (c == 0x1B) {
      s += "\\e";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

struct Options {
  int pairs = 5;
  bool raw = false, dump = false;
  std::string bin = DOCVIEW_BIN_DIR, less = "/usr/bin/less", adapter = "vga";
  std::string strace = "/usr/bin/strace";
  std::string valgrind = "/usr/bin/valgrind";
  bool sizes = true;
  std::string only;  // runs only the scenarios whose name starts so
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--raw" || option == "--dump") {
      (option == "--raw" ? o.raw : o.dump) = true;
    } else if (i + 1 < argc && option == "--pairs") {
      o.pairs = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && option == "--bin") {
      o.bin = argv[++i];
    } else if (i + 1 < argc && option == "--less") {
      o.less = argv[++i];
    } else if (i + 1 < argc && option == "--adapter") {
      o.adapter = argv[++i];
    } else if (i + 1 < argc && option == "--strace") {
      o.strace = argv[++i];
    } else if (i + 1 < argc && option == "--valgrind") {
      o.valgrind = argv[++i];
    } else if (i + 1 < argc && option == "--only") {
      o.only = argv[++i];
    } else if (option == "--no-sizes") {
      o.sizes = false;
    } else {
      std::fprintf(stderr,
                   "usage: terminal_cost_bench [--pairs N] [--bin DIR] [--less PATH] "
                   "[--adapter NAME] [--strace PATH] [--valgrind PATH] [--no-sizes] "
                   "[--only SCENARIO] [--raw] "
                   "[--dump]\n");
      return false;
    }
  }
  return true;
}

// One scenario of a pair: the same run of docview and then of less.
struct Scenario {
  const char* name;
  std::function<RunResult(const Program&)> run;
  // With a baseline, the figure is the run's value less the baseline run's.
  std::function<RunResult(const Program&)> baseline;
  bool once = false;  // in the first pair only
};

// Runs the scenarios in alternating pairs into the table; false when a run failed.
bool RunPairs(const Options& o, const Program& docview, const Program& less, FiguresTable& table,
              std::string& dumps) {
  std::vector<Scenario> scenarios = {
      {"moves", [&](const Program& p) { return RunMoves(p, nullptr); }, nullptr},
      {"burst", RunBurst, nullptr},
      {"slow line", RunSlowLine, nullptr},
      {"38400 line", RunFastLine, nullptr},
      {"1000 keys", [](const Program& p) { return RunKeys(p, kCpuKeys); },
       [](const Program& p) { return RunKeys(p, 0); }},
  };
  if (Exists(o.strace)) {
    scenarios.push_back({"calls", [&](const Program& p) { return RunCalls(p, kCallKeys, o.strace); },
                         [&](const Program& p) { return RunCalls(p, 0, o.strace); }});
  }
  if (Exists(o.valgrind)) {
    for (const TerminalSize& size : kSizes) {
      if (!o.sizes && !(size.columns == 80 && size.rows == 25)) continue;
      const std::string suffix = "@" + SizeName(size);
      auto run = [&o, size, suffix](int keys) {
        return [&o, size, suffix, keys](const Program& p) {
          RunResult r = RunInstructions(AtSize(p, size), keys, o.valgrind);
          r.figures = Named(r.figures, suffix);
          return r;
        };
      };
      scenarios.push_back({"instructions", run(kCallKeys), run(0), true});
    }
  }
  if (o.sizes) {
    for (const TerminalSize& size : kSizes) {
      const std::string suffix = "@" + SizeName(size);
      scenarios.push_back(
          {"size", [size, suffix](const Program& p) {
             RunResult r = RunSized(AtSize(p, size), kCpuKeys);
             r.figures = Named(r.figures, suffix);
             return r;
           },
           [size, suffix](const Program& p) {
             RunResult r = RunSized(AtSize(p, size), 0);
             r.figures = Named(r.figures, suffix);
             return r;
           }});
    }
  }
  const bool progress = ::isatty(2) != 0;
  for (int pair = 1; pair <= o.pairs; ++pair) {
    for (const Scenario& s : scenarios) {
      if (!o.only.empty() && std::string(s.name).rfind(o.only, 0) != 0) continue;
      if (s.once && pair > 1) continue;
      if (progress) std::fprintf(stderr, "\rpair %d of %d: %-12s", pair, o.pairs, s.name);
      for (const Program* p : {&docview, &less}) {
        RunResult r = s.run(*p);
        if (r.failure.empty() && s.baseline) {
          // The figures that count work (CPU, system calls) are those of the keys alone.
          const RunResult base = s.baseline(*p);
          if (!base.failure.empty()) r.failure = base.failure;
          for (auto& [id, value] : r.figures) {
            const bool work = id.rfind("cpu_ms", 0) == 0 || id.rfind("calls_", 0) == 0 ||
                              id.rfind("instructions", 0) == 0;
            if (work && base.figures.count(id)) value -= base.figures.at(id);
          }
        }
        if (!r.failure.empty()) {
          std::fprintf(stderr, "\n%s, %s: %s\n", p->name.c_str(), s.name, r.failure.c_str());
          return false;
        }
        table.Add(p->name, r.figures);
      }
    }
  }
  if (progress) std::fprintf(stderr, "\r%40s\r", "");
  if (o.dump) {
    for (const Program* p : {&docview, &less}) {
      std::string dump;
      const RunResult r = RunMoves(*p, &dump);
      dumps += p->name + ", " + (r.failure.empty() ? Escaped(dump) : r.failure) + "\n\n";
    }
  }
  return true;
}

int Run(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  if (!Exists(o.bin + "/mkdocview") || !Exists(o.less)) {
    std::fprintf(stderr, "needs %s/mkdocview and %s\n", o.bin.c_str(), o.less.c_str());
    return 2;
  }
  std::string dir = "/tmp/terminal_cost_XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  const std::string text = dir + "/text.txt", reader = dir + "/docview";
  std::ofstream(text, std::ios::binary) << DocumentText();
  const std::string stamp = "'" + o.bin + "/mkdocview' '" + text + "' -o '" + reader + "'";
  if (std::system(stamp.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", stamp.c_str());
    return 1;
  }

  const Program docview{"docview", reader, {}, {"DOCVIEW_ADAPTER=" + o.adapter, "NO_COLOR="},
                        2, 23, 22, kLines - 22,
                        "\x1b[B", "\x1b[A", "\x1b[6~", "\x1b[5~", "\x1b[H", "\x1b[F", "\x1b",
                        80, 25, 0, "DOCVIEW_BAUD"};
  const Program less{"less", o.less, {"-R", "-S", "-~", text},
                     {"LESS=", "LESSOPEN=", "LESSCLOSE=", "LESSHISTFILE=-"},
                     1, 24, 24, kLines - 23,
                     "j", "k", " ", "b", "g", "G", "q", 80, 25, 0, ""};
  FiguresTable table;
  std::string dumps;
  const bool ok = RunPairs(o, docview, less, table, dumps);
  std::remove(text.c_str());
  std::remove(reader.c_str());
  ::rmdir(dir.c_str());
  if (!ok) return 1;

  const std::size_t buffer = PtyBufferBytes();
  std::printf("%d lines of %d columns, 80x25, TERM=xterm-256color; docview on the %s adapter, "
              "%s -R -S -~; %d alternating pairs of runs\n",
              kLines, kColumns, o.adapter.c_str(), o.less.c_str(), o.pairs);
  std::printf("9600 baud: the benchmark reads %.0f bytes/s; the pseudo-terminal buffers %zu "
              "bytes (%.1f s of that line) before a write blocks\n\n",
              kSlowBytesPerSecond, buffer, static_cast<double>(buffer) / kSlowBytesPerSecond);
  int missed = table.Print(stdout);
  if (table.Median("docview", "calls_total") > 0) {
    std::printf("\nsystem calls per key (%d alternating Down and Up under strace -c, less the "
                "same run without keys):\n", kCallKeys);
    table.PrintCalls(stdout, kCallKeys);
  }
  if (table.Median("docview", "cpu_ms@80x25") > 0) {
    std::printf("\nat each terminal size (line down: 20 moves; page down: one; CPU: %d "
                "alternating Down and Up, less the run without them):\n", kCpuKeys);
    std::vector<std::string> sizes;
    for (const TerminalSize& size : kSizes) sizes.push_back(SizeName(size));
    missed += table.PrintSizes(stdout, sizes, kCpuKeys);
  }
  if (table.Median("docview", "instructions@80x25") > 0) {
    std::printf("\ninstructions per key (%d alternating Down and Up under valgrind's callgrind, "
                "less the same run without keys; the program's own and the C library's, not the "
                "kernel's):\n", kCallKeys);
    std::printf("%-8s %12s %12s %7s\n", "size", "docview", "less", "ratio");
    for (const TerminalSize& size : kSizes) {
      const std::string id = "instructions@" + SizeName(size);
      const double a = table.Median("docview", id) / kCallKeys;
      const double b = table.Median("less", id) / kCallKeys;
      if (a <= 0 && b <= 0) continue;
      std::printf("%-8s %12.0f %12.0f %7.2f\n", SizeName(size).c_str(), a, b, b > 0 ? a / b : 0);
    }
  }
  std::printf("\n%d target%s missed\n", missed, missed == 1 ? "" : "s");
  if (o.raw) {
    std::printf("\nevery run (docview and less alternating, in order):\n");
    table.PrintRaw(stdout);
  }
  if (o.dump) std::printf("\n%s", dumps.c_str());
  return 0;
}

}  // namespace
}  // namespace dv::bench

int main(int argc, char** argv) { return dv::bench::Run(argc, argv); }
