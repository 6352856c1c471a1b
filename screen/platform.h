// The interface between the programs and whatever stands where the PC was: keyboard, clock,
// bell, display, BIOS, ports and files. Only implementations of it do I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "screen/cells.h"
#include "screen/pc_hardware.h"
#include "screen/pc_keys.h"

namespace dv {

// Ends the program: thrown by ExitProgram (and by platforms that must end at once), caught only
// in main and in the test runner. scriptEnded marks a headless run whose key script ran out.
// signal: the signal that ended it, which main lets end the process by its default action once
// the terminal is given back (see EndAsTheSignalSays); 0 for every other end.
struct ProgramExit {
  int code = 0;
  bool scriptEnded = false;
  int signal = 0;
};

// An open output behind a TextChannel. Statuses: 0 success, otherwise an errno-style code.
class ChannelStream {
 public:
  virtual ~ChannelStream() = default;
  // May hold the bytes back until the next Flush (an output that buffers).
  virtual int Write(const std::uint8_t* data, std::size_t length) = 0;
  // Sends what Write held back; a failure of those bytes is reported here.
  virtual int Flush() { return 0; }
  // Flushes, ends the output's input, and tells whether the output is still busy with what it
  // took (a printer command running on), after waiting at most waitMs for it to finish.
  virtual bool Busy(int waitMs) {
    (void)waitMs;
    return false;
  }
  // The job was cancelled: an output that runs on by itself (a printer command) gets what Write
  // held back only if it takes it at once (the rest is dropped, which is no failure) and has its
  // input ended, so Busy(0) tells at once whether it still runs. Files and devices do nothing
  // here: they are flushed and closed as after any job.
  virtual void Cancel() {}
  // Flushes and closes; a failure that shows only here is reported here.
  virtual int Close() = 0;
};

enum class StreamMode {
  Create,     // create or empty, for writing
  CreateNew,  // create for writing only if the name does not exist yet
  Probe,      // existence test: succeeds when the name exists; nothing is written
};

// What a platform shows: the cells, the console cursor (absolute, 1-based) with its visibility
// and shape (scan lines), and how the adapter shows attributes (monochrome; bit 7 as a bright
// background instead of blinking).
struct Frame {
  ScreenBuffer screen;
  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorVisible = false;
  std::uint8_t cursorStart = 6;
  std::uint8_t cursorEnd = 7;
  bool mono = false;
  bool brightBackground = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Keyboard: whole keys, a character by its code, an extended key by its PC scan code.
  // ReadKey blocks.
  virtual PcKey ReadKey() = 0;
  virtual bool KeyWaiting() = 0;
  // Blocks until a key is waiting, consuming nothing.
  virtual void AwaitKey() = 0;

  virtual void WaitMs(std::uint32_t ms) = 0;
  virtual void Bell() = 0;

  // The newest picture of the screen, given before every key read, key poll and wait, and at
  // exit. A platform may hold it back while keys are waiting, never past a wait.
  virtual void Present(const Frame& frame) = 0;

  // The terminal may show something else than the last frame (another program wrote on it):
  // the next Present sends the whole screen again. The screen model itself does not change.
  virtual void RequestFullRepaint() {}

  // The BIOS and port stand-in, which answers as the chosen adapter and printer would.
  virtual PcHardware& Bios() = 0;

  // The attribute of the cell under the cursor at start, before bit 7 is cleared.
  virtual std::uint8_t StartUpAttribute() = 0;

  // Opens a channel's output. "LPT1" names the printer destination; other names are files.
  virtual int OpenStream(const std::string& name, StreamMode mode,
                         std::unique_ptr<ChannelStream>& stream) = 0;

  // Called by ExitProgram with the text written to standard output since the last key read,
  // so a presenter that leaves an alternate screen can show it again.
  virtual void Finish(const std::string& transcript) = 0;
};

}  // namespace dv
