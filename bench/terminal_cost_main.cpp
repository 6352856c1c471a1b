// Terminal output cost: runs docview and less on the same plain text in an 80x25
// pseudo-terminal and prints, side by side, the bytes each program sends for start-up, one-line
// moves down and up and page moves, and the time from start to the first complete page.
//
//   terminal_cost_bench [--lines N] [--runs N] [--bin DIR] [--less PATH]
//
// Each step waits until the terminal emulator shows the expected screen, then until the output
// has been quiet for 150 ms, and counts every byte read from the terminal in between.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

#ifndef DOCVIEW_BIN_DIR
#define DOCVIEW_BIN_DIR "."
#endif

namespace dv::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::PtyOptions;
using test::PtyTerminal;
using namespace std::chrono_literals;

constexpr auto kQuiet = 150ms;
constexpr auto kDeadline = 30s;
constexpr int kMovesDown = 20, kMovesUp = 20, kPagesDown = 5;

// Line n of the text: short enough that 300 lines fit docview's 9999-byte document.
std::string LineText(int n) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%03d the quick brown fox jumps", n);
  return buffer;
}

// How one program is driven and where its page shows on the screen.
struct Program {
  const char* name;
  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int firstRow;  // screen row of the top text line
  int pageRows;  // text lines on the screen
  int pageStep;  // lines a page move goes forward
  std::string down, up, pageDown, quit;
};

struct Costs {
  std::size_t startBytes = 0, downBytes = 0, upBytes = 0, pageBytes = 0;
  double firstPageMs = 0;
  bool ok = true;
  std::string failure;
};

bool ShowsPage(const PtyTerminal& t, const Program& p, int top) {
  return t.RowTrimmed(p.firstRow) == LineText(top) &&
         t.RowTrimmed(p.firstRow + p.pageRows - 1) == LineText(top + p.pageRows - 1);
}

// Sends the key, waits for the page with `top` on its top row and for quiet; the bytes sent.
std::size_t Step(PtyTerminal& t, const Program& p, const std::string& key, int top, Costs& c) {
  const std::size_t before = t.Output().size();
  t.Send(key);
  if (!t.WaitFor([&] { return ShowsPage(t, p, top); }, kDeadline)) {
    c.ok = false;
    c.failure = "no page with line " + std::to_string(top) + " on top:\n" + t.ScreenText();
  }
  t.WaitQuiet(kQuiet, kDeadline);
  return t.Output().size() - before;
}

Costs Measure(const Program& p) {
  Costs c;
  PtyOptions options;
  options.env = p.env;
  const auto start = Clock::now();
  PtyTerminal t(p.path, p.args, options);
  if (!t.Started() || !t.WaitFor([&] { return ShowsPage(t, p, 1); }, kDeadline)) {
    c.ok = false;
    c.failure = "no first page:\n" + t.ScreenText();
    return c;
  }
  c.firstPageMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  t.WaitQuiet(kQuiet, kDeadline);
  c.startBytes = t.Output().size();
  int top = 1;
  for (int i = 0; i < kMovesDown && c.ok; ++i) c.downBytes += Step(t, p, p.down, ++top, c);
  for (int i = 0; i < kMovesUp && c.ok; ++i) c.upBytes += Step(t, p, p.up, --top, c);
  for (int i = 0; i < kPagesDown && c.ok; ++i) {
    top += p.pageStep;
    c.pageBytes += Step(t, p, p.pageDown, top, c);
  }
  t.Send(p.quit);
  t.WaitExit(kDeadline);
  return c;
}

// The costs of the first run, with the median time to the first page over all runs.
Costs MeasureRuns(const Program& p, int runs) {
  Costs first;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    Costs c = Measure(p);
    if (!c.ok) return c;
    if (i == 0) first = c;
    times.push_back(c.firstPageMs);
  }
  std::sort(times.begin(), times.end());
  first.firstPageMs = times[times.size() / 2];
  return first;
}

void Row(const char* label, double a, double b, const char* unit) {
  const double ratio = b > 0 ? a / b : 0;
  std::printf("%-28s %12.1f %12.1f %10.2f  %s\n", label, a, b, ratio, unit);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

int Run(int argc, char** argv) {
  int lines = 300, runs = 3;
  std::string bin = DOCVIEW_BIN_DIR, less = "/usr/bin/less";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--lines")
      lines = std::atoi(argv[i + 1]);
    else if (option == "--runs")
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--bin")
      bin = argv[i + 1];
    else if (option == "--less")
      less = argv[i + 1];
  }
  const int needed = 1 + kPagesDown * 24 + 24;
  if (lines < needed || lines * static_cast<int>(LineText(1).size() + 1) > 9999) {
    std::fprintf(stderr, "--lines must lie between %d and %d\n", needed,
                 9999 / static_cast<int>(LineText(1).size() + 1));
    return 2;
  }
  if (!Exists(bin + "/mkdocview") || !Exists(less)) {
    std::fprintf(stderr, "needs %s/mkdocview and %s\n", bin.c_str(), less.c_str());
    return 2;
  }

  std::string dir = "/tmp/terminal_cost_XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  const std::string text = dir + "/text.txt", reader = dir + "/docview";
  {
    std::ofstream out(text, std::ios::binary);
    for (int n = 1; n <= lines; ++n) out << LineText(n) << '\n';
  }
  const std::string stamp = "'" + bin + "/mkdocview' '" + text + "' -o '" + reader + "'";
  if (std::system(stamp.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", stamp.c_str());
    return 1;
  }

  const Program docview{"docview", reader,    {},    {"DOCVIEW_ADAPTER=vga", "NO_COLOR="},
                        2,         23,        22,    "\x1b[B",
                        "\x1b[A",  "\x1b[6~", "\x1b"};
  const Program pager{"less", less, {text}, {"LESS=", "LESSOPEN=", "LESSCLOSE=", "LESSHISTFILE=-"},
                      1,      24,   24,     "j",
                      "k",    " ",  "q"};
  const Costs a = MeasureRuns(docview, runs);
  const Costs b = MeasureRuns(pager, runs);
  std::remove(text.c_str());
  std::remove(reader.c_str());
  ::rmdir(dir.c_str());
  for (const auto& [p, c] : {std::pair{&docview, &a}, std::pair{&pager, &b}}) {
    if (!c->ok) {
      std::fprintf(stderr, "%s: %s\n", p->name, c->failure.c_str());
      return 1;
    }
  }

  std::printf("%d lines of plain text, 80x25, TERM=xterm-256color\n\n", lines);
  std::printf("%-28s %12s %12s %10s\n", "", "docview", "less", "ratio");
  Row("start-up", a.startBytes, b.startBytes, "bytes");
  Row("20 lines down", a.downBytes, b.downBytes, "bytes");
  Row("  per line", a.downBytes / 20.0, b.downBytes / 20.0, "bytes");
  Row("20 lines up", a.upBytes, b.upBytes, "bytes");
  Row("  per line", a.upBytes / 20.0, b.upBytes / 20.0, "bytes");
  Row("5 pages down", a.pageBytes, b.pageBytes, "bytes");
  Row("  per page", a.pageBytes / 5.0, b.pageBytes / 5.0, "bytes");
  Row("start to first page", a.firstPageMs, b.firstPageMs, "ms (median)");
  return 0;
}

}  // namespace
}  // namespace dv::bench

int main(int argc, char** argv) { return dv::bench::Run(argc, argv); }
