// Bounded writes to the terminal: a terminal that stops taking bytes (closed, or stopped by
// flow control) makes a write give up after a deadline, or when a signal says the program ends,
// instead of hanging the program.
#pragma once

#include <functional>
#include <string_view>

namespace dv {

enum class WriteOutcome {
  Written,    // every byte was taken
  Failed,     // the terminal failed (error says how; 0 where it only reported a hang-up)
  TimedOut,   // the terminal took nothing for the whole wait
  Abandoned,  // a signal arrived and abandon said to give the rest up
};

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::Written;
  int error = 0;
  bool Ok() const { return outcome == WriteOutcome::Written; }
};

// What may cut a wait for room short: fd becomes readable when a signal arrives; abandon, asked
// then and from then on at least every few milliseconds while the wait goes on, says whether
// to give the rest of the bytes up.
struct WriteWake {
  int fd = -1;
  std::function<bool()> abandon;
};

// Writes all of bytes to fd, waiting at most timeoutMs (negative: without limit) for the
// terminal to take each part. A non-blocking fd is written at once, whole, and waits in poll
// only when the terminal has no room; a blocking one only after poll says it has room, in parts
// small enough for that room.
WriteResult WriteBounded(int fd, std::string_view bytes, int timeoutMs, bool nonBlocking,
                         const WriteWake& wake = {});

// A descriptor of the terminal behind fd of its own, with writes that never block (the flag
// does not reach the descriptors the program shares with the shell); -1 where it cannot be had.
int OpenNonBlockingWriter(int fd);

}  // namespace dv
