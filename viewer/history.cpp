// The history of page positions: two fixed stacks, Back's and Forward's.
#include "viewer/history.h"

#include <algorithm>

namespace dv {

void PositionHistory::RecordJump(std::uint32_t from) {
  forwardCount_ = 0;
  if (backCount_ == kHistoryMax) {
    // The ranges overlap, which std::copy allows here because the destination begins before the
    // source.
    std::copy(back_.begin() + 1, back_.end(), back_.begin());
    --backCount_;
  }
  back_[backCount_++] = from;
}

std::optional<std::uint32_t> PositionHistory::Back(std::uint32_t current) {
  if (backCount_ == 0) return std::nullopt;
  const std::uint32_t target = back_[--backCount_];
  // No bound check is needed: an entry has just left the other stack, so the two together still
  // hold at most kHistoryMax.
  forward_[forwardCount_++] = current;
  return target;
}

std::optional<std::uint32_t> PositionHistory::Forward(std::uint32_t current) {
  if (forwardCount_ == 0) return std::nullopt;
  const std::uint32_t target = forward_[--forwardCount_];
  back_[backCount_++] = current;
  return target;
}

}  // namespace dv
