// The monotonic clock, read through std::chrono's steady clock.
#include "platform/monotonic_clock.h"

#include <chrono>

namespace dv {

namespace {

template <typename Unit>
std::uint64_t Now() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<Unit>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::uint64_t NowMs() { return Now<std::chrono::milliseconds>(); }
std::uint64_t NowUs() { return Now<std::chrono::microseconds>(); }

}  // namespace dv
