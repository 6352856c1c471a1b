// Bounded writes to the terminal: a terminal that stops taking bytes (closed, or stopped by
// flow control) makes a write give up after a deadline instead of hanging the program.
#pragma once

#include <string_view>

namespace dv {

// Writes all of bytes to fd, waiting at most timeoutMs for the terminal to take each part.
// False when the terminal failed or did not take the bytes in time.
bool WriteBounded(int fd, std::string_view bytes, int timeoutMs);

}  // namespace dv
