// Large documents: docview with a text of 1 MiB and of 16 MiB stored after the program, and a
// small one of 140 lines in its image block, against less on the same text, in an 80x25
// pseudo-terminal read back through libvterm. Runs alternate (docview, less, docview, less, ...);
// the table gives the medians and the ratio of the medians.
//
//   large_document_bench [--pairs N] [--bin DIR] [--less PATH] [--baseline DOCVIEW] [--raw]
//
// - start: from the program's start to the first full page on the screen;
// - End: from the key (End; less's G) to the last page on the screen;
// - Find: from the keys (F, the word, Enter; less's /word Enter) to the last line, which holds the
//   word, on the screen;
// - memory after End: the program's proportional set size (PSS) and its unique set size (USS,
//   private clean and dirty pages) from /proc/PID/smaps_rollup once End is shown.
// With --baseline, that docview joins the runs on every text (docview, less, baseline, ...), and
// a second table sets this docview's figures against the baseline's; then the start-up of both
// on the small text alone, alternating, in four times as many pairs.
#include <unistd.h>

#include "bench/bench_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/pty_driver/pty_terminal.h"

#ifndef DOCVIEW_BIN_DIR
#define DOCVIEW_BIN_DIR "."
#endif

namespace {

using dv::test::PtyOptions;
using dv::test::PtyTerminal;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kColumns = 70;
constexpr auto kDeadline = 60s;

// Line n of the text: its number and words, 70 columns; the last line holds the word looked for.
std::string LineText(long n, long last) {
  if (n == last) return "the last line holds the word zebra";
  return dv::bench::WordLine(std::to_string(n), static_cast<std::uint32_t>(n), kColumns);
}

long LinesFor(std::size_t bytes) { return static_cast<long>(bytes / (kColumns + 1)); }

std::string Text(long lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * (kColumns + 1));
  for (long n = 1; n <= lines; ++n) text += LineText(n, lines) + "\n";
  return text;
}

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// How a program is driven and where its page stands.
struct Program {
  std::string name, path;
  std::vector<std::string> args;
  int firstRow, pageRows;
  std::string end, home, find, quit;
};

// The figures of one run, or why it failed.
using Figures = std::map<std::string, double>;

bool ShowsLines(const PtyTerminal& t, const Program& p, long top, long last) {
  return t.RowTrimmed(p.firstRow) == LineText(top, last) &&
         t.RowTrimmed(p.firstRow + p.pageRows - 1) == LineText(top + p.pageRows - 1, last);
}

// Pumps until the predicate holds; the time it first held.
bool Await(PtyTerminal& t, const std::function<bool()>& shown, Clock::time_point& at) {
  const auto deadline = Clock::now() + kDeadline;
  while (!shown()) {
    if (Clock::now() > deadline || !t.Pump(5ms)) return false;
  }
  at = Clock::now();
  return true;
}

void Settle(PtyTerminal& t) { t.WaitQuiet(100ms, 5s); }

// PSS and USS of the process in KB.
bool Memory(pid_t pid, double& pss, double& uss) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  pss = uss = 0;
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    const auto value = [&](const char* key) { return std::atof(line.c_str() + std::string(key).size()); };
    if (line.rfind("Pss:", 0) == 0) {
      pss = value("Pss:");
      found = true;
    } else if (line.rfind("Private_Clean:", 0) == 0) {
      uss += value("Private_Clean:");
    } else if (line.rfind("Private_Dirty:", 0) == 0) {
      uss += value("Private_Dirty:");
    }
  }
  return found;
}

bool RunLarge(const Program& p, long lines, Figures& f, std::string& failure) {
  PtyOptions options;
  options.env = {"LESS=", "LESSOPEN=", "LESSHISTFILE=-"};
  const auto start = Clock::now();
  PtyTerminal t(p.path, p.args, options);
  Clock::time_point at;
  const long lastTop = lines - p.pageRows + 1;
  if (!Await(t, [&] { return ShowsLines(t, p, 1, lines); }, at)) {
    failure = "no first page:\n" + t.ScreenText();
    return false;
  }
  f["start_ms"] = Ms(start, at);
  Settle(t);
  auto sent = Clock::now();
  t.Send(p.end);
  if (!Await(t, [&] { return ShowsLines(t, p, lastTop, lines); }, at)) {
    failure = "no last page:\n" + t.ScreenText();
    return false;
  }
  f["end_ms"] = Ms(sent, at);
  Settle(t);
  if (!Memory(t.Pid(), f["pss_kb"], f["uss_kb"])) {
    failure = "no memory figures";
    return false;
  }
  t.Send(p.home);
  if (!Await(t, [&] { return ShowsLines(t, p, 1, lines); }, at)) {
    failure = "no first page after Home:\n" + t.ScreenText();
    return false;
  }
  Settle(t);
  sent = Clock::now();
  t.Send(p.find);
  if (!Await(t, [&] { return t.ScreenText().find(LineText(lines, lines)) != std::string::npos; }, at)) {
    failure = "the last line was not found:\n" + t.ScreenText();
    return false;
  }
  f["find_ms"] = Ms(sent, at);
  Settle(t);
  t.Send(p.quit);
  if (t.WaitExit(10s) < 0) {
    failure = "did not quit";
    return false;
  }
  return true;
}

bool RunStart(const Program& p, long lines, Figures& f, std::string& failure) {
  const auto start = Clock::now();
  PtyTerminal t(p.path, p.args, {});
  Clock::time_point at;
  if (!Await(t, [&] { return ShowsLines(t, p, 1, lines); }, at)) {
    failure = "no first page:\n" + t.ScreenText();
    return false;
  }
  f["small_start_ms"] = Ms(start, at);
  Settle(t);
  t.Send(p.quit);
  t.WaitExit(10s);
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// Figures of every run by program and figure.
using Runs = std::map<std::string, std::map<std::string, std::vector<double>>>;

// The table row of one figure of two programs; printed at once unless `print` is false.
std::string Row(const Runs& runs, const std::string& a, const std::string& b, const std::string& figure,
                const std::string& label, double target, const char* targetText, bool print = true) {
  const double x = Median(runs.at(a).at(figure)), y = Median(runs.at(b).at(figure));
  const double ratio = y > 0 ? x / y : 0;
  char row[256];
  std::snprintf(row, sizeof row, "| %s | %.1f | %.1f | %.2f | %s | %s |\n", label.c_str(), x, y, ratio,
                targetText, ratio <= target ? "yes" : "no");
  if (print) std::fputs(row, stdout);
  return row;
}

bool Stamp(const std::string& bin, const std::string& text, const std::string& dir,
           const std::string& name) {
  {
    std::ofstream out(dir + "/" + name + ".txt", std::ios::binary);
    out << text;
  }
  const std::string command = "'" + bin + "/mkdocview' '" + dir + "/" + name + ".txt' -o '" + dir +
                              "/" + name + "' --force > /dev/null";
  return std::system(command.c_str()) == 0;
}

// The same text in a copy of another docview: NAME-baseline beside NAME.
bool StampWith(const std::string& bin, const std::string& reader, const std::string& dir,
               const std::string& name) {
  const std::string command = "'" + bin + "/mkdocview' '" + dir + "/" + name + ".txt' --reader '" + reader +
                              "' -o '" + dir + "/" + name + "-baseline' --force > /dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 5;
  bool raw = false;
  std::string bin = DOCVIEW_BIN_DIR, less = "/usr/bin/less", baseline;
  for (int i = 1; i < argc; ++i) {
    const std::string o = argv[i];
    if (o == "--raw") {
      raw = true;
    } else if (i + 1 < argc && o == "--pairs") {
      pairs = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && o == "--bin") {
      bin = argv[++i];
    } else if (i + 1 < argc && o == "--less") {
      less = argv[++i];
    } else if (i + 1 < argc && o == "--baseline") {
      baseline = argv[++i];
    } else {
      std::fprintf(stderr, "usage: large_document_bench [--pairs N] [--bin DIR] [--less PATH] "
                           "[--baseline DOCVIEW] [--raw]\n");
      return 2;
    }
  }
  char dirTemplate[] = "/tmp/large_document_bench_XXXXXX";
  const std::string dir = ::mkdtemp(dirTemplate);
  struct Size {
    const char* name;
    const char* file;
    std::size_t bytes;
  };
  // 140 lines of 71 bytes fit the image block (9999 bytes); the others are stored after it.
  const Size sizes[] = {{"140 lines", "small", 140 * (kColumns + 1)},
                        {"1 MiB", "doc1", std::size_t{1} << 20},
                        {"16 MiB", "doc16", (std::size_t{16} << 20) - 100}};
  std::printf("large_document_bench: %d pairs, docview from %s, %s\n\n", pairs, bin.c_str(), less.c_str());
  std::printf("| measure | docview | less | ratio | target | met |\n|---|---:|---:|---:|---|---|\n");
  int failed = 0;
  std::vector<std::string> againstBaseline;
  for (const Size& size : sizes) {
    const long lines = LinesFor(size.bytes);
    const std::string text = Text(lines);
    const std::string name = size.file;
    if (!Stamp(bin, text, dir, name) || (!baseline.empty() && !StampWith(bin, baseline, dir, name))) {
      std::fprintf(stderr, "mkdocview failed for the %s text\n", size.name);
      return 1;
    }
    const Program docview{"docview", dir + "/" + name, {}, 2, 23, "\x1b[F", "\x1b[H", "fzebra\r", "\x1b"};
    const Program lessProgram{"less", less, {"-R", "-S", "-~", dir + "/" + name + ".txt"}, 1, 24,
                              "G", "g", "/zebra\r", "q"};
    Program before = docview;
    before.name = "baseline";
    before.path = dir + "/" + name + "-baseline";
    std::vector<const Program*> programs = {&docview, &lessProgram};
    if (!baseline.empty()) programs.push_back(&before);
    Runs runs;
    for (int pair = 0; pair < pairs; ++pair) {
      for (const Program* p : programs) {
        Figures f;
        std::string failure;
        if (!RunLarge(*p, lines, f, failure)) {
          std::fprintf(stderr, "%s, %s text: %s\n", p->name.c_str(), size.name, failure.c_str());
          ++failed;
          continue;
        }
        for (const auto& [k, v] : f) runs[p->name][k].push_back(v);
        if (raw)
          std::fprintf(stderr, "%s %s: start %.1f ms, End %.1f ms, Find %.1f ms, PSS %.0f KB, USS %.0f KB\n",
                       size.name, p->name.c_str(), f["start_ms"], f["end_ms"], f["find_ms"], f["pss_kb"],
                       f["uss_kb"]);
      }
    }
    const std::string s = size.name;
    if (runs.count("docview") && runs.count("baseline")) {
      againstBaseline.push_back(Row(runs, "docview", "baseline", "start_ms", s + ": ms from start to the first page", 1.0, "≤ 1.0", false));
      againstBaseline.push_back(Row(runs, "docview", "baseline", "uss_kb", s + ": USS after End (KB)", 1.0, "≤ 1.0", false));
    }
    if (!runs.count("docview") || !runs.count("less")) continue;
    Row(runs, "docview", "less", "start_ms", s + ": ms from start to the first page", 1.0, "≤ 1.0");
    Row(runs, "docview", "less", "end_ms", s + ": ms for End (less: G)", 1.0, "≤ 1.0");
    Row(runs, "docview", "less", "find_ms", s + ": ms to find a word on the last line", 1.0, "≤ 1.0");
    Row(runs, "docview", "less", "pss_kb", s + ": PSS after End (KB)", 1.5, "≤ 1.5");
    Row(runs, "docview", "less", "uss_kb", s + ": USS after End (KB)", 1.5, "≤ 1.5");
  }
  if (!againstBaseline.empty()) {
    std::printf("\n| measure | docview | baseline | ratio | target | met |\n|---|---:|---:|---:|---|---|\n");
    for (const std::string& row : againstBaseline) std::fputs(row.c_str(), stdout);
  }
  if (!baseline.empty()) {
    // The benchmark's small text (140 lines) in this docview and in the baseline docview.
    const long lines = 140;
    const Program now{"docview", dir + "/small", {}, 2, 23, "", "", "", "\x1b"};
    const Program before{"baseline", dir + "/small-baseline", {}, 2, 23, "", "", "", "\x1b"};
    Runs runs;
    for (int pair = 0; pair < pairs * 4; ++pair) {
      for (const Program* p : {&now, &before}) {
        Figures f;
        std::string failure;
        if (!RunStart(*p, lines, f, failure)) {
          std::fprintf(stderr, "%s: %s\n", p->name.c_str(), failure.c_str());
          ++failed;
          continue;
        }
        runs[p->name]["small_start_ms"].push_back(f["small_start_ms"]);
      }
    }
    std::printf("\n| measure | docview | baseline | ratio | target | met |\n|---|---:|---:|---:|---|---|\n");
    if (runs.size() == 2)
      Row(runs, "docview", "baseline", "small_start_ms", "140 lines: ms from start to the first page", 1.02, "≤ 1.02");
  }
  if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  return failed == 0 ? 0 : 1;
}
