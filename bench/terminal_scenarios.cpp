// The benchmark's runs. A session wraps the pseudo-terminal: it reads the program's output
// either as fast as it comes or at the pace of a slow line, notes when the last byte came, and
// waits for the page the program should show.
#include "bench/terminal_scenarios.h"

#include "bench/bench_text.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "tools/pty_driver/pty_terminal.h"

namespace dv::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
using test::PtyOptions;
using test::PtyTerminal;
using namespace std::chrono_literals;

constexpr Ms kQuiet = 150ms;  // no output for this long: the program is done with a step
constexpr Ms kDeadline = 60s;
constexpr int kLineMoves = 20, kPageMoves = 3, kBurstKeys = 200, kHeldKeys = 50;
constexpr Ms kKeyRepeat = 33ms;  // a held key's repeat interval
// What a slow line delivers at once after an idle spell (a UART's FIFO), and the smallest read.
constexpr double kLineBurstBytes = 16;
constexpr std::size_t kLineChunk = 8;

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class Session {
 public:
  // bytesPerSecond 0: output is read as fast as it comes.
  Session(const Program& p, int baud, double bytesPerSecond)
      : program_(p), terminal_(p.path, p.args, Options(p, baud)), rate_(bytesPerSecond) {}

  PtyTerminal& Terminal() { return terminal_; }
  std::size_t Bytes() const { return terminal_.Output().size(); }
  Clock::time_point LastByte() const { return lastByte_; }
  const std::string& Failure() const { return failure_; }

  bool ShowsPage(int top) const {
    return Text(program_.firstRow) == LineText(top) &&
           Text(program_.firstRow + program_.pageRows - 1) == LineText(top + program_.pageRows - 1);
  }

  // Reads for up to `wait`; false once the terminal is closed.
  bool Pump(Ms wait) {
    const std::size_t before = Bytes();
    const bool open = rate_ > 0 ? PumpPaced(wait) : terminal_.Pump(wait);
    if (Bytes() != before) lastByte_ = Clock::now();
    return open;
  }

  // Waits until the page with `top` on its top row shows; with `quiet`, also until the output
  // has been quiet for kQuiet.
  bool WaitPage(int top, bool quiet = true) {
    const auto deadline = Clock::now() + kDeadline;
    while (!ShowsPage(top)) {
      if (Clock::now() >= deadline || !Pump(20ms)) {
        if (ShowsPage(top)) break;
        failure_ = "no page with line " + std::to_string(top) + " on top:\n" +
                   terminal_.ScreenText();
        return false;
      }
    }
    if (quiet) WaitQuiet();
    return true;
  }

  void WaitQuiet() {
    const auto deadline = Clock::now() + kDeadline;
    auto lastChange = Clock::now();
    while (Clock::now() < deadline && Clock::now() - lastChange < kQuiet) {
      const std::size_t before = Bytes();
      if (!Pump(10ms)) return;
      if (Bytes() != before) lastChange = Clock::now();
    }
  }

  // Sends the key and waits for the page; the bytes the program sent for it.
  std::size_t Step(const std::string& key, int top, std::string* sent = nullptr) {
    if (!failure_.empty()) return 0;  // the run has already gone wrong
    const std::size_t before = Bytes();
    terminal_.Send(key);
    WaitPage(top);
    if (sent != nullptr) *sent = terminal_.Output().substr(before);
    return Bytes() - before;
  }

  // Sends the quit key and waits for the end; the bytes sent meanwhile.
  std::size_t Quit() {
    const std::size_t before = Bytes();
    terminal_.Send(program_.quit);
    if (terminal_.WaitExit(kDeadline) < 0 && failure_.empty()) failure_ = "did not quit";
    return Bytes() - before;
  }

 private:
  static PtyOptions Options(const Program& p, int baud) {
    PtyOptions options;
    options.env = p.env;
    options.baud = baud;
    if (baud > 0 && !p.baudVariable.empty())
      options.env.push_back(p.baudVariable + "=" + std::to_string(baud));
    options.columns = p.columns;
    options.rows = p.rows;
    return options;
  }

  // The row's text without the margin left of it.
  std::string Text(int row) const {
    const std::string s = terminal_.RowTrimmed(row);
    return s.size() > static_cast<std::size_t>(program_.textLeft)
               ? s.substr(static_cast<std::size_t>(program_.textLeft))
               : std::string();
  }

  // The line carries rate_ bytes a second; what it has not carried yet waits in the
  // pseudo-terminal, whose buffer then fills and blocks the program's writes.
  bool PumpPaced(Ms wait) {
    const auto now = Clock::now();
    credit_ = std::min(kLineBurstBytes,
                       credit_ + rate_ * std::chrono::duration<double>(now - lastCredit_).count());
    lastCredit_ = now;
    if (credit_ < kLineChunk) {
      const auto need = std::chrono::duration<double>((kLineChunk - credit_) / rate_);
      std::this_thread::sleep_for(std::min<std::chrono::duration<double>>(need, wait));
      return true;
    }
    const std::size_t before = Bytes();
    const bool open = terminal_.Pump(std::min(wait, Ms(5)), static_cast<std::size_t>(credit_));
    credit_ -= static_cast<double>(Bytes() - before);
    return open;
  }

  const Program& program_;
  PtyTerminal terminal_;
  double rate_;
  double credit_ = 0;
  Clock::time_point lastCredit_ = Clock::now();
  Clock::time_point lastByte_ = Clock::now();
  std::string failure_;
};

RunResult Failed(const Session& s) { return RunResult{{}, s.Failure()}; }

// The program's own peak resident memory (VmHWM), which starts afresh at exec.
std::optional<double> PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6);
  return std::nullopt;
}

}  // namespace

std::string LineText(int n) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", n);
  return WordLine(number, static_cast<std::uint32_t>(n), kColumns);
}

std::string DocumentText() {
  std::string text;
  for (int n = 1; n <= kLines; ++n) text += LineText(n) + "\n";
  return text;
}

RunResult RunMoves(const Program& p, std::string* dump) {
  RunResult r;
  const auto start = Clock::now();
  Session s(p, 0, 0);
  if (!s.Terminal().Started() || !s.WaitPage(1, false)) return Failed(s);
  r.figures["startup_ms"] = MsBetween(start, Clock::now());
  s.WaitQuiet();
  r.figures["startup"] = static_cast<double>(s.Bytes());

  std::string firstDown, firstPage;
  int top = 1;
  std::size_t down = 0, up = 0, pageDown = 0, pageUp = 0;
  for (int i = 0; i < kLineMoves; ++i) down += s.Step(p.down, ++top, i == 0 ? &firstDown : nullptr);
  for (int i = 0; i < kLineMoves; ++i) up += s.Step(p.up, --top);
  for (int i = 0; i < kPageMoves; ++i)
    pageDown += s.Step(p.pageDown, top += p.pageStep, i == 0 ? &firstPage : nullptr);
  for (int i = 0; i < kPageMoves; ++i) pageUp += s.Step(p.pageUp, top -= p.pageStep);
  r.figures["end"] = static_cast<double>(s.Step(p.end, p.lastTop));
  r.figures["home"] = static_cast<double>(s.Step(p.home, 1));
  if (!s.Failure().empty()) return Failed(s);
  r.figures["line_down"] = static_cast<double>(down) / kLineMoves;
  r.figures["line_up"] = static_cast<double>(up) / kLineMoves;
  r.figures["page_down"] = static_cast<double>(pageDown) / kPageMoves;
  r.figures["page_up"] = static_cast<double>(pageUp) / kPageMoves;
  r.figures["quit"] = static_cast<double>(s.Quit());
  if (!s.Failure().empty()) return Failed(s);
  if (dump != nullptr) *dump = "first line down:\n" + firstDown + "\nfirst page down:\n" + firstPage;
  return r;
}

RunResult RunBurst(const Program& p) {
  Session s(p, 0, 0);
  if (!s.Terminal().Started() || !s.WaitPage(1)) return Failed(s);
  std::string keys;
  for (int i = 0; i < kBurstKeys; ++i) keys += p.down;
  const std::size_t before = s.Bytes();
  const auto sent = Clock::now();
  s.Terminal().Send(keys);
  if (!s.WaitPage(p.lastTop)) return Failed(s);
  RunResult r;
  r.figures["burst_bytes"] = static_cast<double>(s.Bytes() - before);
  r.figures["burst_ms"] = MsBetween(sent, s.LastByte());
  s.Quit();
  return s.Failure().empty() ? r : Failed(s);
}

RunResult RunSlowLine(const Program& p) {
  Session s(p, kSlowBaud, kSlowBytesPerSecond);
  if (!s.Terminal().Started() || !s.WaitPage(1)) return Failed(s);
  const std::size_t before = s.Bytes();
  const auto first = Clock::now();
  auto next = first;
  for (int sent = 0; sent < kHeldKeys;) {
    if (Clock::now() >= next) {
      s.Terminal().Send(p.down);
      ++sent;
      next += kKeyRepeat;
      continue;
    }
    s.Pump(std::chrono::duration_cast<Ms>(next - Clock::now()));
  }
  if (!s.WaitPage(1 + kHeldKeys)) return Failed(s);
  RunResult r;
  r.figures["slow_ms"] = MsBetween(first, s.LastByte());
  r.figures["slow_bytes"] = static_cast<double>(s.Bytes() - before);
  s.Quit();
  return s.Failure().empty() ? r : Failed(s);
}

RunResult RunKeys(const Program& p, int keys) {
  Session s(p, 0, 0);
  if (!s.Terminal().Started() || !s.WaitPage(1)) return Failed(s);
  for (int i = 0; i < keys; ++i) {
    const bool down = i % 2 == 0;
    s.Terminal().Send(down ? p.down : p.up);
    if (!s.WaitPage(down ? 2 : 1, false)) return Failed(s);
  }
  s.WaitQuiet();
  const std::optional<double> peak = PeakResidentKb(s.Terminal().Pid());
  s.Quit();
  if (!s.Failure().empty()) return Failed(s);
  if (!peak) return RunResult{{}, "no peak memory figure in /proc"};
  const struct rusage& u = s.Terminal().Usage();
  RunResult r;
  r.figures["cpu_ms_user"] = u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3;
  r.figures["cpu_ms_system"] = u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
  r.figures["cpu_ms"] = r.figures["cpu_ms_user"] + r.figures["cpu_ms_system"];
  r.figures["rss_kb"] = *peak;
  r.figures["maxrss_kb"] = static_cast<double>(u.ru_maxrss);
  return r;
}

RunResult RunSized(const Program& p, int keys) {
  Session s(p, 0, 0);
  if (!s.Terminal().Started() || !s.WaitPage(1)) return Failed(s);
  std::size_t down = 0, page = 0;
  int top = 1;
  for (int i = 0; i < kLineMoves; ++i) down += s.Step(p.down, ++top);
  for (int i = 0; i < kLineMoves; ++i) s.Step(p.up, --top);
  // A page of less fills the terminal: on the tallest terminals the text has no second page.
  const bool paged = 1 + p.pageStep + p.pageRows - 1 <= kLines;
  if (paged) {
    page = s.Step(p.pageDown, top += p.pageStep);
    s.Step(p.pageUp, top -= p.pageStep);
  }
  for (int i = 0; i < keys; ++i) {
    const bool isDown = i % 2 == 0;
    s.Terminal().Send(isDown ? p.down : p.up);
    if (!s.WaitPage(isDown ? 2 : 1, false)) return Failed(s);
  }
  s.WaitQuiet();
  s.Quit();
  if (!s.Failure().empty()) return Failed(s);
  const struct rusage& u = s.Terminal().Usage();
  RunResult r;
  r.figures["line_down"] = static_cast<double>(down) / kLineMoves;
  if (paged) r.figures["page_down"] = static_cast<double>(page);
  r.figures["cpu_ms"] = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                        (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  return r;
}

namespace {

// Runs p under a tool that writes its report to a file (toolArgs gives the tool's arguments
// for that file), with keys alternating Down and Up, then reads the report into the figures.
RunResult RunUnderTool(const Program& p, int keys, const std::string& tool, const char* what,
                       const std::function<std::vector<std::string>(const std::string&)>& toolArgs,
                       const std::function<void(std::istream&, RunResult&)>& readReport) {
  char name[] = "/tmp/terminal_cost_report_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return RunResult{{}, std::string("no file for ") + what};
  ::close(fd);
  Program wrapped = p;
  wrapped.path = tool;
  wrapped.args = toolArgs(name);
  wrapped.args.push_back("--");
  wrapped.args.push_back(p.path);
  wrapped.args.insert(wrapped.args.end(), p.args.begin(), p.args.end());
  RunResult r;
  {
    Session s(wrapped, 0, 0);
    if (!s.Terminal().Started() || !s.WaitPage(1)) {
      std::remove(name);
      return Failed(s);
    }
    for (int i = 0; i < keys; ++i) {
      const bool isDown = i % 2 == 0;
      s.Terminal().Send(isDown ? p.down : p.up);
      if (!s.WaitPage(isDown ? 2 : 1, false)) {
        std::remove(name);
        return Failed(s);
      }
    }
    s.WaitQuiet();
    s.Quit();
    if (!s.Failure().empty()) r.failure = s.Failure();
  }
  std::ifstream report(name);
  readReport(report, r);
  std::remove(name);
  if (r.figures.empty() && r.failure.empty()) r.failure = std::string("no ") + what + " report";
  return r;
}

}  // namespace

RunResult RunCalls(const Program& p, int keys, const std::string& strace) {
  const auto args = [](const std::string& report) {
    return std::vector<std::string>{"-f", "-qq", "-c", "-o", report};
  };
  // strace -c: "% time seconds usecs/call calls errors syscall", a dashed line, the rows, a
  // dashed line and the total.
  const auto read = [](std::istream& report, RunResult& r) {
    std::string line;
    while (std::getline(report, line)) {
      if (line.empty() || line[0] == '%' || line[0] == '-') continue;
      std::vector<std::string> words;
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t from = line.find_first_not_of(' ', at);
        if (from == std::string::npos) break;
        const std::size_t to = line.find(' ', from);
        words.push_back(line.substr(from, to == std::string::npos ? std::string::npos : to - from));
        at = to == std::string::npos ? line.size() : to;
      }
      if (words.size() < 5) continue;
      // With errors the row has six words, without five: calls is the fourth either way.
      const std::string& syscall = words.back();
      r.figures["calls_" + syscall] = std::atof(words[3].c_str());
    }
  };
  return RunUnderTool(p, keys, strace, "strace", args, read);
}

RunResult RunInstructions(const Program& p, int keys, const std::string& valgrind) {
  const auto args = [](const std::string& report) {
    return std::vector<std::string>{"-q", "--tool=callgrind", "--callgrind-out-file=" + report};
  };
  // callgrind's profile ends with "summary: N" (later versions say "totals: N"), N the
  // instructions the program ran.
  const auto read = [](std::istream& profile, RunResult& r) {
    std::string line;
    while (std::getline(profile, line)) {
      for (const char* label : {"summary: ", "totals: "})
        if (line.rfind(label, 0) == 0)
          r.figures["instructions"] = std::atof(line.c_str() + std::strlen(label));
    }
  };
  return RunUnderTool(p, keys, valgrind, "callgrind", args, read);
}

RunResult RunFastLine(const Program& p) {
  constexpr int kFastBaud = 38400, kHeldPages = 20;
  Session s(p, kFastBaud, kFastBaud / 10.0);
  if (!s.Terminal().Started() || !s.WaitPage(1)) return Failed(s);
  const std::size_t before = s.Bytes();
  const auto first = Clock::now();
  auto next = first;
  for (int sent = 0; sent < kHeldPages;) {
    if (Clock::now() >= next) {
      s.Terminal().Send(p.pageDown);
      ++sent;
      next += kKeyRepeat;
      continue;
    }
    s.Pump(std::chrono::duration_cast<Ms>(next - Clock::now()));
  }
  if (!s.WaitPage(p.lastTop)) return Failed(s);
  RunResult r;
  r.figures["fast_ms"] = MsBetween(first, s.LastByte());
  r.figures["fast_bytes"] = static_cast<double>(s.Bytes() - before);
  s.Quit();
  return s.Failure().empty() ? r : Failed(s);
}

std::size_t PtyBufferBytes() {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 0;
  ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
  const std::string block(256, 'x');
  std::size_t total = 0;
  // The kernel moves data between the two sides in the background: stop only when a write
  // still finds no room after a short while.
  for (int idle = 0; idle < 20;) {
    const ssize_t n = ::write(slave, block.data(), block.size());
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      idle = 0;
    } else if (n < 0 && errno == EAGAIN) {
      ++idle;
      std::this_thread::sleep_for(1ms);
    } else {
      break;
    }
  }
  ::close(slave);
  ::close(master);
  return total;
}

}  // namespace dv::bench
