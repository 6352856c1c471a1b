// The slow line's clock: bytes written push the moment it is free on by their time on the line.
#include "platform/terminal/line_pacer.h"

#include <algorithm>

namespace dv {

namespace {

constexpr std::uint64_t kSlackUs = 2000;  // written this early, the line never idles between parts
constexpr std::uint64_t kPartUs = 30000;  // a part: what the line carries meanwhile
constexpr std::size_t kRowBytes = 64;     // at least about a row

}  // namespace

LinePacer::LinePacer(long bitsPerSecond)
    : bytesPerSecond_(bitsPerSecond > 0 ? std::max(1L, bitsPerSecond / 10) : 0) {}

bool LinePacer::Free(std::uint64_t nowMs) const {
  return !Paced() || nowMs * 1000 + kSlackUs >= freeAtUs_;
}

std::uint64_t LinePacer::FreeAtMs(std::uint64_t nowMs) const {
  if (Free(nowMs)) return nowMs;
  return (freeAtUs_ - kSlackUs + 999) / 1000;
}

std::size_t LinePacer::Budget() const {
  if (!Paced()) return 0;
  const auto part = static_cast<std::size_t>(static_cast<std::uint64_t>(bytesPerSecond_) * kPartUs /
                                             1000000);
  return std::max(part, kRowBytes);
}

void LinePacer::Wrote(std::size_t bytes, std::uint64_t nowMs) {
  if (!Paced()) return;
  freeAtUs_ = std::max(freeAtUs_, nowMs * 1000) +
              static_cast<std::uint64_t>(bytes) * 1000000 / static_cast<std::uint64_t>(bytesPerSecond_);
}

}  // namespace dv
