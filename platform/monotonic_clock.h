// The platforms' one clock: a monotonic one, which a change of the system's date
// does not move.
#pragma once

#include <cstdint>

namespace dv {

// Milliseconds and microseconds of the monotonic clock.
std::uint64_t NowMs();
std::uint64_t NowUs();

}  // namespace dv
