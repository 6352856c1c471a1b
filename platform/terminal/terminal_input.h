// The keyboard side of the terminal platform: raw bytes read from the tty as they arrive,
// decoded into whole PC keys and queued, so the program only ever sees whole keys. Ctrl-C is not
// queued: it is reported at once, whatever keys are ahead of it.
#pragma once

#include <cstdint>
#include <cstddef>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_queue.h"
#include "platform/monotonic_clock.h"

namespace dv {

class TerminalInput {
 public:
  TerminalInput(int fd, bool utf8);

  // What one wait brought besides keys.
  struct Wake {
    int suspends = 0;       // Ctrl-Z presses (their place among the keys does not matter)
    bool terminalGone = false;
    bool interrupt = false;   // Ctrl-C came: the program ends at once, as after Ctrl-Break
    std::size_t dropped = 0;  // keys dropped: the type-ahead was full, or an Esc overtook them
    bool escOverPaste = false;  // an Esc overtook a paste and is the next key
  };

  // Waits up to timeoutMs (negative: without limit) for bytes from the terminal or a wake-up on
  // wakeFd, then decodes what came. A partial key sequence is waited for to its end (at most
  // the Esc timeout), so a return never leaves half a key behind. What the terminal holds is read
  // on (up to a bound) while keys are still queued, so that a Ctrl-C or an Esc behind a paste
  // is found at once.
  Wake Wait(int timeoutMs, int wakeFd);

  // The terminal's own key strings, for the keys the decoder's tables do not know.
  void AddKeyStrings(const std::vector<KeyString>& keys) { decoder_.AddKeyStrings(keys); }

  bool Empty() const { return queue_.Empty(); }
  PcKey Pop() { return queue_.Pop(); }
  // Whether the terminal's input was found empty a moment ago: the last read took less than
  // it asked for, within the last millisecond. Saves asking the terminal again before a frame.
  bool DrainedRecently() const;

 private:
  bool ReadOnce(int timeoutMs, int wakeFd, Wake& wake);
  void Queue(const DecodedKey& key, Wake& wake);
  static void Note(const KeyQueue::Added& added, Wake& wake);

  int fd_;
  KeyDecoder decoder_;
  KeyQueue queue_;
  bool lastReadShort_ = false;
  std::uint64_t lastReadUs_ = 0;
};

}  // namespace dv
