// What both terminal platforms do with the terminal itself, written once: its line settings
// read at start, changed for the program and given back, and its size.
#pragma once

#include <termios.h>

namespace dv {

// The terminal's size in cells; false, with columns and rows untouched, where fd is no terminal
// or reports no size.
bool ReadTerminalSize(int fd, int& columns, int& rows);

// A terminal's line settings as the program found them, changed for its run and given back (at
// exit, while the program is stopped, and by a fatal signal's handler through Found()). Where
// they could not be read, nothing is changed or given back.
class TerminalModes {
 public:
  // Reads the settings of fd; false where fd is no terminal.
  bool Read(int fd);
  // The settings as found; null where they could not be read.
  const termios* Found() const { return read_ ? &found_ : nullptr; }
  // Sets modes (made from *Found()), or gives the settings as found back, when says when
  // (TCSANOW, TCSADRAIN).
  void Set(const termios& modes, int when) const;
  void GiveBack(int when) const;

 private:
  int fd_ = -1;
  bool read_ = false;
  termios found_{};
};

}  // namespace dv
