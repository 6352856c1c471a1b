// The keyboard side of the terminal platform: raw bytes read from the tty as they arrive,
// decoded into whole PC keys and queued, so the program only ever sees whole keys.
#pragma once

#include <cstdint>
#include <deque>

#include "screen/platform/terminal/key_decoder.h"

namespace dv {

// Milliseconds of a monotonic clock.
std::uint64_t NowMs();

class TerminalInput {
 public:
  TerminalInput(int fd, bool utf8);

  // What one wait brought besides keys.
  struct Wake {
    int suspends = 0;       // Ctrl-Z presses (their place among the keys does not matter)
    bool terminalGone = false;
  };

  // Waits up to timeoutMs (negative: without limit) for bytes from the terminal or a wake-up on
  // wakeFd, then decodes what came. A partial key sequence is waited for to its end (at most
  // the Esc timeout), so a return never leaves half a key behind.
  Wake Wait(int timeoutMs, int wakeFd);

  bool Empty() const { return queue_.empty(); }
  // Whether the terminal's input was found empty a moment ago: the last read took less than
  // it asked for, within the last millisecond. Saves asking the terminal again before a frame.
  bool DrainedRecently() const;
  std::uint8_t Pop();
  void Push(std::uint8_t byte) { queue_.push_back(byte); }

 private:
  void ReadOnce(int timeoutMs, int wakeFd, Wake& wake);
  void Queue(const DecodedKey& key, Wake& wake);

  int fd_;
  KeyDecoder decoder_;
  std::deque<std::uint8_t> queue_;
  bool lastReadShort_ = false;
  std::uint64_t lastReadUs_ = 0;  // whole keys only: an extended key's 0 and scan code together
};

}  // namespace dv
