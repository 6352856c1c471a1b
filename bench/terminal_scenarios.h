// The runs of the terminal-cost benchmark: one program in an 80x25 pseudo-terminal, driven
// through one scenario (moves, a burst of keys, a slow line, CPU use), giving named figures.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace dv::bench {

// The text both programs show: kLines lines of kColumns columns.
constexpr int kLines = 140;
constexpr int kColumns = 70;
std::string LineText(int n);
std::string DocumentText();

// How one program is driven and where its page shows on the screen.
struct Program {
  std::string name;
  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> env;
  int firstRow;  // screen row of the top text line
  int pageRows;  // text lines on the screen
  int pageStep;  // lines a page move goes forward or back
  int lastTop;   // top line of the last page
  std::string down, up, pageDown, pageUp, home, end, quit;
  int columns = 80, rows = 25;  // the terminal's size
  int textLeft = 0;             // blank columns left of the text (a centred screen's margin)
  // The variable that declares a slow line's speed to the program (a pseudo-terminal's own
  // speed says nothing of the line); empty for a program that has none.
  std::string baudVariable;
};

// Figures of one run by name (bytes, milliseconds, kilobytes), or why the run failed.
struct RunResult {
  std::map<std::string, double> figures;
  std::string failure;  // empty when the run went as expected
};

// The slow line of the slow-line run.
constexpr int kSlowBaud = 9600;
constexpr double kSlowBytesPerSecond = kSlowBaud / 10.0;  // 8 data bits, a start and a stop bit

// Start-up, 20 lines down and up, 3 pages down and up, End, Home and quit, each step waited
// for on the screen: startup, startup_ms, line_down, line_up, page_down, page_up, end, home,
// quit (bytes per step).
RunResult RunMoves(const Program& p, std::string* dump);
// 200 Down sent in one write from the first page: burst_bytes, burst_ms.
RunResult RunBurst(const Program& p);
// The whole session through a line of kSlowBaud, with 50 Down sent as a held key repeats
// them: slow_ms (first key to the final screen), slow_bytes.
RunResult RunSlowLine(const Program& p);
// Start-up, `keys` alternating Down and Up (each waited for on the screen) and quit: cpu_ms
// (user + system; cpu_ms_user and cpu_ms_system each), rss_kb (the program's own peak resident memory), maxrss_kb (the system's
// figure for the child: the larger of that and the peak of the benchmark's copy made by fork).
RunResult RunKeys(const Program& p, int keys);

// At a terminal size: start-up, 20 lines down and up and a page down and up, each waited for
// on the screen, then `keys` alternating Down and Up: line_down, page_down (bytes per step),
// cpu_ms (user + system of the whole run).
RunResult RunSized(const Program& p, int keys);
// The same 200 alternating Down and Up under strace -c: the system calls of the run by name
// (calls_poll, calls_write, ...) and calls_total.
RunResult RunCalls(const Program& p, int keys, const std::string& strace);
// The same alternating Down and Up under valgrind's callgrind: instructions, those the program
// ran (its own code and the C library's, not the kernel's).
RunResult RunInstructions(const Program& p, int keys, const std::string& valgrind);
// The whole session through a line of 38400 baud, with 20 PgDn sent as a held key repeats
// them: fast_ms (first key to the final screen), fast_bytes.
RunResult RunFastLine(const Program& p);

// How many bytes a program can write to a pseudo-terminal that nobody reads before it blocks.
std::size_t PtyBufferBytes();

}  // namespace dv::bench
