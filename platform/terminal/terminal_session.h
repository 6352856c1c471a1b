// What both terminal platforms do with the terminal itself, written once: the signals they act
// on, the clock, the writes, the terminal's size, its line settings changed for the program and
// given back (at exit, while the program is stopped, and by a fatal signal's handler).
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fatal_signals.h"
#include "platform/monotonic_clock.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_writer.h"

namespace dv {

// The terminal's size in cells; false, with columns and rows untouched, where fd is no terminal
// or reports no size.
bool ReadTerminalSize(int fd, int& columns, int& rows);

// Who stops when the program is suspended.
enum class StopScope {
  ProcessGroup,  // the whole group, as the terminal's suspend key would (the key reached no one)
  Process,       // the program alone (the terminal's own suspend key has stopped the rest)
};

// One program's hold on one terminal, for its lifetime: one per process, since it installs the
// signal handlers. in is the side whose line settings are changed, out the side written to (the
// same descriptor where the terminal is both). It does not own either; it owns the output's
// own non-blocking descriptor, where one can be had.
class TerminalSession {
 public:
  TerminalSession(int in, int out);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Whether the signal handlers could be installed; a program should not run without them.
  bool Installed() const { return signals_.Installed(); }
  SignalWatch& Signals() { return signals_; }
  int OutFd() const { return out_; }

  // The line settings as found at start; null where in is no terminal.
  const termios* FoundModes() const { return found_ ? &foundModes_ : nullptr; }
  // Takes the terminal: sets running (made from *FoundModes()), when says when (TCSANOW,
  // TCSADRAIN), and arms the fatal signals' restore with restore and the settings as found.
  void Take(const termios& running, int when, std::string_view restore);
  // What a fatal signal writes from now on, e.g. after each frame.
  void ArmRestore(std::string_view restore);
  // Gives the line settings as found back; a fatal signal restores nothing until the next Take.
  void GiveBack(int when);
  // Stops the program as the terminal's suspend key would, returning once it is continued, or
  // at once where no shell could continue it (an orphaned group: the system drops the stop).
  // The terminal should be given back first.
  void StopUntilContinued(StopScope scope);

  // The terminal's size, where it reports one.
  bool ReadSize(int& columns, int& rows) const { return ReadTerminalSize(out_, columns, rows); }

  // Writes bytes to the terminal through its own non-blocking descriptor where there is one,
  // waiting at most timeoutMs (negative: without limit) for room. With abandon, a signal that
  // arrives while the terminal has no room asks it whether to give the rest up.
  WriteResult Write(std::string_view bytes, int timeoutMs, std::function<bool()> abandon = {});

  // Waits until NowUs() reaches deadlineUs, or a signal arrives; true at the deadline.
  bool SleepUntilUs(std::uint64_t deadlineUs) const { return signals_.SleepUntilUs(deadlineUs); }

 private:
  int in_;
  int out_;
  int writer_ = -1;
  bool found_ = false;
  termios foundModes_{};
  SignalWatch signals_;
  FatalSignalGuard fatal_;
};

}  // namespace dv
