// Writes whole where the descriptor does not block, else in parts after poll says there is
// room; every wait for room is bounded, and a signal can end it.
#include "platform/terminal/terminal_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/monotonic_clock.h"

namespace dv {

namespace {

// Once a signal has woken a wait and the write goes on, the wake descriptor stays readable until
// the platform takes the signal: abandon is then asked this often instead.
constexpr int kAbandonCheckMs = 20;

enum class Room { Ready, Failed, TimedOut, Abandoned };

// Waits until fd has room, within timeoutMs (negative: without limit).
Room AwaitRoom(int fd, int timeoutMs, const WriteWake& wake, bool& woken) {
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
  for (;;) {
    if (woken && wake.abandon()) return Room::Abandoned;
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      const std::uint64_t now = NowMs();
      wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    if (woken && (wait < 0 || wait > kAbandonCheckMs)) wait = kAbandonCheckMs;
    const bool watchWake = wake.fd >= 0 && wake.abandon && !woken;
    struct pollfd p[2] = {{fd, POLLOUT, 0}, {wake.fd, POLLIN, 0}};
    const int ready = ::poll(p, watchWake ? 2 : 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Room::Failed;
    }
    if ((p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Room::Failed;
    if ((p[0].revents & POLLOUT) != 0) return Room::Ready;
    if (watchWake && p[1].revents != 0) {
      woken = true;
      continue;
    }
    if (timeoutMs >= 0 && NowMs() >= deadline) return Room::TimedOut;
  }
}

}  // namespace

WriteResult WriteBounded(int fd, std::string_view bytes, int timeoutMs, bool nonBlocking,
                         const WriteWake& wake) {
  constexpr std::size_t kPart = 512;  // small enough for a tty's buffer once poll says it has room
  bool room = nonBlocking;            // whether to write before asking poll for room
  bool woken = false;                 // a signal has woken a wait of this write
  while (!bytes.empty()) {
    if (!room) {
      switch (AwaitRoom(fd, timeoutMs, wake, woken)) {
        case Room::Ready: break;
        case Room::Failed: return {WriteOutcome::Failed, 0};
        case Room::TimedOut: return {WriteOutcome::TimedOut, 0};
        case Room::Abandoned: return {WriteOutcome::Abandoned, 0};
      }
    }
    const std::size_t part = nonBlocking ? bytes.size() : std::min(bytes.size(), kPart);
    const ssize_t n = ::write(fd, bytes.data(), part);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return {WriteOutcome::Failed, errno};
      room = false;
      continue;
    }
    if (n == 0) return {WriteOutcome::Failed, 0};
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // A short write found the terminal full: the rest waits for room.
    room = nonBlocking && static_cast<std::size_t>(n) == part;
  }
  return {};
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
