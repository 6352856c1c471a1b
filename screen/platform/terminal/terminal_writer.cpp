// Writes in parts, each after poll says the terminal can take it.
#include "screen/platform/terminal/terminal_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dv {

bool WriteBounded(int fd, std::string_view bytes, int timeoutMs) {
  constexpr std::size_t kPart = 512;  // small enough for a tty's buffer once poll says it has room
  while (!bytes.empty()) {
    struct pollfd p = {fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kPart));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace dv
