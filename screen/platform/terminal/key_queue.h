// The keys typed ahead of the program: a queue of whole PC keys with a bound, as the PC's
// keyboard buffer had one. Pure code, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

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

  // Queues a character (code) or an extended key (0 and its scan code).
  Added AddChar(std::uint8_t code);
  Added AddExtended(std::uint8_t scan);

  bool Empty() const { return bytes_.empty(); }
  std::size_t Keys() const { return keys_; }
  // The next byte: an extended key gives its 0, then its scan code.
  std::uint8_t Pop();

 private:
  // Drops every whole key queued; an extended key whose 0 was already read keeps its scan code.
  std::size_t DropQueued();

  std::deque<std::uint8_t> bytes_;
  std::size_t keys_ = 0;          // whole keys in bytes_, a half-read one included
  bool scanCodeNext_ = false;     // the front byte is the scan code of a key whose 0 was read
};

}  // namespace dv
