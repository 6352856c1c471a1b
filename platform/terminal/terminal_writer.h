// Bounded writes to the terminal: a terminal that stops taking bytes (closed, or stopped by
// flow control) makes a write give up after a deadline instead of hanging the program.
#pragma once

#include <string_view>

namespace dv {

// Writes all of bytes to fd, waiting at most timeoutMs for the terminal to take each part.
// False when the terminal failed or did not take the bytes in time. A non-blocking fd is
// written at once, whole, and waits in poll only when the terminal has no room; a blocking one
// only after poll says it has room, in parts small enough for that room.
bool WriteBounded(int fd, std::string_view bytes, int timeoutMs, bool nonBlocking = false);

// A descriptor of the terminal behind fd of its own, with writes that never block (the flag
// does not reach the descriptors the program shares with the shell); -1 where it cannot be had.
int OpenNonBlockingWriter(int fd);

}  // namespace dv
