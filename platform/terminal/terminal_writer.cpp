// Writes whole where the descriptor does not block, else in parts after poll says there is
// room; every wait for room is bounded.
#include "platform/terminal/terminal_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace dv {

bool WriteBounded(int fd, std::string_view bytes, int timeoutMs, bool nonBlocking) {
  constexpr std::size_t kPart = 512;  // small enough for a tty's buffer once poll says it has room
  bool room = nonBlocking;            // whether to write before asking poll for room
  while (!bytes.empty()) {
    if (!room) {
      struct pollfd p = {fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    }
    const std::size_t part = nonBlocking ? bytes.size() : std::min(bytes.size(), kPart);
    const ssize_t n = ::write(fd, bytes.data(), part);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      room = false;
      continue;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // A short write found the terminal full: the rest waits for room.
    room = nonBlocking && static_cast<std::size_t>(n) == part;
  }
  return true;
}

int OpenNonBlockingWriter(int fd) {
  // Opening the descriptor's file again makes a new open file, whose flags are its own.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int twin = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (twin < 0) return -1;
  if (::isatty(twin) != 1) {
    ::close(twin);
    return -1;
  }
  return twin;
}

}  // namespace dv
