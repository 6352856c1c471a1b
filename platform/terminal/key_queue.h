// The keys typed ahead of the program: a queue of whole PC keys with a bound, as the PC's
// keyboard buffer had one. Pure code, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "screen/pc_keys.h"

namespace dv {

// Keys queued at most; beyond it a key is dropped (the platform rings the bell). Large enough
// for a burst of ten thousand keys written at once, small enough to be worked off quickly.
constexpr std::size_t kTypeAheadKeys = 16384;
// An Esc that arrives behind at least this many keys is a way out of a paste, not one more
// key of it: the keys ahead of it are dropped, so that it is the next key read. Nobody types
// this far ahead; the reader works off a typist's keys, even behind a flashed message, long
// before.
constexpr std::size_t kEscOverPasteKeys = 256;

class KeyQueue {
 public:
  struct Added {
    std::size_t dropped = 0;   // the key itself when the queue was full, or the keys it overtook
    bool escOvertook = false;  // an Esc overtook a paste: it is the next key
  };

  Added Add(PcKey key);
  Added AddChar(std::uint8_t code) { return Add({code, false}); }
  Added AddExtended(std::uint8_t scan) { return Add({scan, true}); }

  bool Empty() const { return keys_.empty(); }
  std::size_t Keys() const { return keys_.size(); }
  PcKey Pop();

 private:
  std::deque<PcKey> keys_;
};

}  // namespace dv
