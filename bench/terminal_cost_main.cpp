// Terminal cost of docview against less: both show the same text in an 80x25 pseudo-terminal
// (TERM=xterm-256color) and go through the same moves, in alternating runs (docview, less,
// docview, less, ...); the table gives the medians, the ratio docview / less and the targets.
//
//   terminal_cost_bench [--pairs N] [--bin DIR] [--less PATH] [--adapter NAME] [--raw] [--dump]
//
// --pairs: runs of each scenario per program (default 5); --bin: the folder of mkdocview and of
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
    } else {
      std::fprintf(stderr,
                   "usage: terminal_cost_bench [--pairs N] [--bin DIR] [--less PATH] "
                   "[--adapter NAME] [--raw] [--dump]\n");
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
};

// Runs the scenarios in alternating pairs into the table; false when a run failed.
bool RunPairs(const Options& o, const Program& docview, const Program& less, FiguresTable& table,
              std::string& dumps) {
  const std::vector<Scenario> scenarios = {
      {"moves", [&](const Program& p) { return RunMoves(p, nullptr); }, nullptr},
      {"burst", RunBurst, nullptr},
      {"slow line", RunSlowLine, nullptr},
      {"1000 keys", [](const Program& p) { return RunKeys(p, kCpuKeys); },
       [](const Program& p) { return RunKeys(p, 0); }},
  };
  const bool progress = ::isatty(2) != 0;
  for (int pair = 1; pair <= o.pairs; ++pair) {
    for (const Scenario& s : scenarios) {
      if (progress) std::fprintf(stderr, "\rpair %d of %d: %-12s", pair, o.pairs, s.name);
      for (const Program* p : {&docview, &less}) {
        RunResult r = s.run(*p);
        if (r.failure.empty() && s.baseline) {
          const RunResult base = s.baseline(*p);
          if (!base.failure.empty()) r.failure = base.failure;
          r.figures["cpu_ms"] -= base.figures.count("cpu_ms") ? base.figures.at("cpu_ms") : 0;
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
                        "\x1b[B", "\x1b[A", "\x1b[6~", "\x1b[5~", "\x1b[H", "\x1b[F", "\x1b"};
  const Program less{"less", o.less, {"-R", "-S", "-~", text},
                     {"LESS=", "LESSOPEN=", "LESSCLOSE=", "LESSHISTFILE=-"},
                     1, 24, 24, kLines - 23,
                     "j", "k", " ", "b", "g", "G", "q"};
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
  const int missed = table.Print(stdout);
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
