// Terminal output cost: runs docview and less on the same plain text in an 80x25
// pseudo-terminal and prints, side by side, the bytes each program sends for start-up, one-line
// moves down and up and page moves, and the time from start to the first complete page.
//
//   terminal_cost_bench [--lines N] [--runs N] [--bin DIR] [--less PATH] [--dump]
//
// --bin is the folder of mkdocview (and of the docview it stamps); --dump also prints the bytes
// of the first line move and the first page move.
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

#include "tools/pty_driver/pty_terminal.h"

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

// Line n of the text: a number and words that differ from line to line (so that no program
// can get away with redrawing a few digits), short enough that 300 lines fit docview's
// 9999-byte document.
std::string LineText(int n) {
  static constexpr const char* kWords[] = {"amber", "brook", "cedar", "dune", "ember", "fjord",
                                           "grove", "heath", "inlet", "jade", "knoll", "larch",
                                           "marsh", "north", "oasis", "pine"};
  char number[8];
  std::snprintf(number, sizeof number, "%03d", n);
  std::string s = number;
  std::uint32_t seed = static_cast<std::uint32_t>(n) * 2654435761u;
  while (s.size() < 24) {
    seed = seed * 1103515245u + 12345u;
    s += ' ';
    s += kWords[(seed >> 16) % 16];
  }
  return s;
}

// The bytes as C escapes, for --dump.
std::string Escaped(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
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
  std::string firstDown, firstPage;  // what the first line move and page move sent
  bool ok = true;
  std::string failure;
};

bool ShowsPage(const PtyTerminal& t, const Program& p, int top) {
  return t.RowTrimmed(p.firstRow) == LineText(top) &&
         t.RowTrimmed(p.firstRow + p.pageRows - 1) == LineText(top + p.pageRows - 1);
}

// Sends the key, waits for the page with `top` on its top row and for quiet; the bytes sent.
std::size_t Step(PtyTerminal& t, const Program& p, const std::string& key, int top, Costs& c,
                 std::string* sent = nullptr) {
  const std::size_t before = t.Output().size();
  t.Send(key);
  if (!t.WaitFor([&] { return ShowsPage(t, p, top); }, kDeadline)) {
    c.ok = false;
    c.failure = "no page with line " + std::to_string(top) + " on top:\n" + t.ScreenText();
  }
  t.WaitQuiet(kQuiet, kDeadline);
  if (sent != nullptr) *sent = t.Output().substr(before);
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
  for (int i = 0; i < kMovesDown && c.ok; ++i)
    c.downBytes += Step(t, p, p.down, ++top, c, i == 0 ? &c.firstDown : nullptr);
  for (int i = 0; i < kMovesUp && c.ok; ++i) c.upBytes += Step(t, p, p.up, --top, c);
  for (int i = 0; i < kPagesDown && c.ok; ++i) {
    top += p.pageStep;
    c.pageBytes += Step(t, p, p.pageDown, top, c, i == 0 ? &c.firstPage : nullptr);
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
  bool dump = false;
  std::string bin = DOCVIEW_BIN_DIR, less = "/usr/bin/less";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (option == "--dump") {
      dump = true;
      continue;
    }
    if (option == "--lines") lines = std::atoi(value);
    if (option == "--runs") runs = std::max(1, std::atoi(value));
    if (option == "--bin") bin = value;
    if (option == "--less") less = value;
    ++i;
  }
  std::string document;
  for (int n = 1; n <= lines; ++n) document += LineText(n) + "\n";
  const int needed = 1 + kPagesDown * 24 + 24;
  if (lines < needed || document.size() > 9999) {
    std::fprintf(stderr, "--lines must be at least %d, and the text at most 9999 bytes\n", needed);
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
    out << document;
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
  if (dump) {
    for (const auto& [p, c] : {std::pair{&docview, &a}, std::pair{&pager, &b}}) {
      std::printf("\n%s, first line down:\n%s\n", p->name, Escaped(c->firstDown).c_str());
      std::printf("%s, first page down:\n%s\n", p->name, Escaped(c->firstPage).c_str());
    }
  }
  return 0;
}

}  // namespace
}  // namespace dv::bench

int main(int argc, char** argv) { return dv::bench::Run(argc, argv); }
