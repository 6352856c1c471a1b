// The history of page positions that Back and Forward walk: the top lines the page left by its
// jumps, newest last, and the positions Back has left for Forward to return to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dv {

constexpr std::size_t kHistoryMax = 64;

class PositionHistory {
 public:
  // The page jumps away from top line `from`: it becomes the newest Back entry (the oldest one is
  // dropped when the history is full) and the Forward entries are forgotten.
  void RecordJump(std::uint32_t from);
  // The top line to go back to, if any; `current` is kept for Forward.
  std::optional<std::uint32_t> Back(std::uint32_t current);
  // The top line to go forward to, if any; `current` is kept for Back.
  std::optional<std::uint32_t> Forward(std::uint32_t current);

  std::size_t BackCount() const { return backCount_; }
  std::size_t ForwardCount() const { return forwardCount_; }

 private:
  // Back and Forward only move entries between the two stacks and a jump empties Forward, so
  // together they never hold more than kHistoryMax entries.
  std::array<std::uint32_t, kHistoryMax> back_{};
  std::array<std::uint32_t, kHistoryMax> forward_{};
  std::size_t backCount_ = 0;
  std::size_t forwardCount_ = 0;
};

}  // namespace dv
