// The presenter: shows the 80x25 screen model on the terminal through ncursesw, on the
// alternate screen, and gives the terminal back when it closes.
#pragma once

#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "screen/cells.h"
#include "screen/platform/terminal/cell_look.h"

struct screen;
typedef struct screen SCREEN;

namespace dv {

// What the presenter shows: the cells, the cursor and the adapter's view of the attributes.
struct PresentedFrame {
  ScreenBuffer screen;
  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorVisible = false;
  bool mono = false;
  bool brightBackground = false;
};

class Presenter {
 public:
  // Starts ncurses on the terminal behind outFd (keyboard on inFd). Nothing, with a reason in
  // error, when the terminal type is unknown.
  static std::unique_ptr<Presenter> Open(int inFd, int outFd, std::string& error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  bool HasColours() const { return depth_ != ColourDepth::None; }
  bool Utf8() const { return utf8_; }

  // Draws the frame and lets ncurses send what changed.
  void Show(const PresentedFrame& frame);
  // Sounds the bell with the next frame.
  void RingBell() { bellPending_ = true; }
  // The terminal changed size: shows the last frame again (or the notice) for the new size.
  void Resize();
  // Gives the terminal back for a suspension / takes it again and repaints it all.
  void Suspend();
  void Resume();
  // The terminal may have been changed behind our back (continued after a stop): repaint all.
  void Repaint();
  // Leaves the alternate screen, restores the terminal's modes and writes the text after it.
  // With terminalGone nothing is written; only the terminal's line settings are put back.
  void Close(const std::string& trailingText, bool terminalGone);

 private:
  Presenter() = default;
  void Draw();
  void DrawCells();
  void DrawTooSmall();
  int PairFor(int fg, int bg);
  void SetCursor(bool visible);
  void SendModes(bool on);
  void SyncSize();

  SCREEN* screen_ = nullptr;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  int inFd_ = -1;
  int outFd_ = -1;
  struct termios savedModes_ {};
  bool haveSavedModes_ = false;
  bool utf8_ = false;
  ColourDepth depth_ = ColourDepth::None;
  std::map<std::pair<int, int>, int> pairs_;  // (fg, bg) -> colour pair number
  int nextPair_ = 1;
  PresentedFrame last_;
  bool haveFrame_ = false;
  int cursorState_ = -1;  // what curs_set last asked: -1 unknown, 0 hidden, 1 shown
  bool bellPending_ = false;
  bool closed_ = false;
};

}  // namespace dv
