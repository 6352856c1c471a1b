// Runs a program in a pseudo-terminal and reads its screen back through libvterm, a real
// terminal emulator. Tests wait for the screen they expect with a deadline, never a fixed sleep.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace dv::test {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kScreenDeadline = 30s;

// The folder of the built programs.
std::string BinPath(std::string_view program);

// The words that run a program: the program alone, or, where DOCVIEW_TEST_EMULATOR names an
// emulator (a cross build's tests under qemu-user) and the program is built for the tests' own
// machine, the emulator and the program: the host cannot start such a program by itself.
std::vector<std::string> CommandFor(const std::string& program);
// The same as one shell word each, quoted.
std::string ShellCommandFor(const std::string& program);

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> env;  // "NAME=value" entries added to (or replacing) the environment
  std::string term = "xterm-256color";
  std::string workdir;            // empty: the current folder
  std::string stdinFile;          // when set, standard input is this file instead of the terminal
  std::string stdoutFile;         // when set, standard output is this file instead of the terminal
  int baud = 0;                   // when set, the line speed the terminal reports (9600, ...)
  bool alternateScreen = true;    // false: the terminal ignores the switch (as titeInhibit does)
};

struct CellView {
  std::string text;  // UTF-8 of the cell's characters; " " for an empty cell
  std::uint32_t fg = 0;  // 0xRRGGBB
  std::uint32_t bg = 0;
  bool fgDefault = false;
  bool bgDefault = false;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

// The RGB value libvterm gives an xterm-256 palette entry.
std::uint32_t Xterm256Rgb(int index);

class PtyTerminal {
 public:
  PtyTerminal(const std::string& program, const std::vector<std::string>& args,
              PtyOptions options = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool Started() const { return pid_ > 0; }
  void Send(std::string_view bytes);

  // Reads what the program wrote for up to `wait`; false once the terminal is closed.
  bool Pump(std::chrono::milliseconds wait);
  // The same, reading at most `limit` bytes: the rest stays in the terminal, and a program
  // that writes more blocks once the terminal's buffer is full (a slow line).
  bool Pump(std::chrono::milliseconds wait, std::size_t limit);
  // Pumps output until the predicate holds or the deadline passes; the predicate's last value.
  bool WaitFor(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = kScreenDeadline);
  // Waits until the text (UTF-8) stands anywhere on the screen / on the row.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kScreenDeadline);
  bool WaitForRowText(int row, std::string_view text,
                      std::chrono::milliseconds timeout = kScreenDeadline);
  // Pumps until nothing has arrived for `quiet`, at most `timeout`.
  void WaitQuiet(std::chrono::milliseconds quiet = 200ms,
                 std::chrono::milliseconds timeout = kScreenDeadline);

  // 1-based. RowText has one UTF-8 character per column, blanks included.
  std::string RowText(int row) const;
  std::string RowTrimmed(int row) const;
  std::string ScreenText() const;  // trimmed rows joined with '\n'
  CellView Cell(int column, int row) const;
  bool CursorVisible() const { return cursorVisible_; }
  int CursorColumn() const;
  int CursorRow() const;
  bool AltScreen() const { return altScreen_; }
  int Bells() const { return bells_; }

  // Waits for the program to end, pumping its output: the exit code, 128 + signal, or -1.
  int WaitExit(std::chrono::milliseconds timeout = kScreenDeadline);
  bool Exited() const { return exited_; }
  // The signal that ended the program (its default action), or 0 where it exited.
  int TermSignal() const { return termSignal_; }
  // The program's resource use (CPU time, peak memory) as the system reported it at its end.
  const struct rusage& Usage() const { return usage_; }

  const std::string& Output() const { return output_; }  // every byte the program wrote
  pid_t Pid() const { return pid_; }
  int MasterFd() const { return master_; }
  void Resize(int columns, int rows);
  void Signal(int signo);
  // Closes the terminal's master side, as a closed terminal window does.
  void CloseTerminal();

 private:
  friend struct PtyCallbacks;
  void Feed(const char* data, std::size_t length);
  bool Reap(bool block);

  int master_ = -1;
  pid_t pid_ = -1;
  int rows_;
  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::string utf8Tail_;  // a UTF-8 sequence cut by the end of a read, held for the next one
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool exited_ = false;
  int exitCode_ = -1;
  int termSignal_ = 0;
  struct rusage usage_ {};
};

}  // namespace dv::test
