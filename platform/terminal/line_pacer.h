// The pace of a slow line: when it has carried what was written and how much of a frame to send
// next, from its speed, on the caller's clock. A frame sent in parts lets keys that come
// meanwhile change what the rest is, so that rows the next key moves away are never sent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dv {

class LinePacer {
 public:
  // bitsPerSecond 0: a line as fast as the program writes, never waited for.
  explicit LinePacer(long bitsPerSecond = 0);

  bool Paced() const { return bytesPerSecond_ > 0; }
  // Whether the line has (nearly) carried what was written, so that more may go.
  bool Free(std::uint64_t nowMs) const;
  // When it will be free; nowMs where it is.
  std::uint64_t FreeAtMs(std::uint64_t nowMs) const;
  // About how many bytes of a frame to send at once: what the line carries in a key's repeat
  // interval, a row's worth at least; 0 (the whole frame) on a line that is not paced.
  std::size_t Budget() const;
  void Wrote(std::size_t bytes, std::uint64_t nowMs);

 private:
  long bytesPerSecond_;
  std::uint64_t freeAtUs_ = 0;  // when the line will have carried what was written
};

}  // namespace dv
