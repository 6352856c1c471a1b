// Reading the terminal: poll with the decoder's deadline, read what is there, decode it.
#include "screen/platform/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace dv {

std::uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

std::uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

bool TerminalInput::DrainedRecently() const {
  return lastReadShort_ && NowUs() - lastReadUs_ < 1000;
}

TerminalInput::TerminalInput(int fd, bool utf8) : fd_(fd), decoder_(utf8) {}

std::uint8_t TerminalInput::Pop() {
  const std::uint8_t b = queue_.front();
  queue_.pop_front();
  return b;
}

void TerminalInput::Queue(const DecodedKey& key, Wake& wake) {
  switch (key.kind) {
    case DecodedKey::Kind::Char:
      queue_.push_back(key.code);
      break;
    case DecodedKey::Kind::Extended:
      queue_.push_back(0);
      queue_.push_back(key.code);
      break;
    case DecodedKey::Kind::Suspend:
      ++wake.suspends;
      break;
  }
}

// One poll and one read: decodes what came and resolves a partial sequence whose time is up.
void TerminalInput::ReadOnce(int timeoutMs, int wakeFd, Wake& wake) {
  std::uint64_t now = NowMs();
  int wait = timeoutMs;
  if (const auto deadline = decoder_.Deadline()) {
    const int left = *deadline > now ? static_cast<int>(*deadline - now) : 0;
    if (wait < 0 || left < wait) wait = left;
  }
  struct pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, wait);
  now = NowMs();
  std::vector<DecodedKey> keys;
  if (ready > 0 && fds[0].revents != 0) {
    std::uint8_t buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    lastReadShort_ = n > 0 && static_cast<std::size_t>(n) < sizeof buffer;
    lastReadUs_ = NowUs();
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buffer[i], now, keys);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      wake.terminalGone = true;  // end of file or EIO: the terminal has been closed
    }
  }
  decoder_.Expire(now, keys);
  for (const DecodedKey& k : keys) Queue(k, wake);
}

TerminalInput::Wake TerminalInput::Wait(int timeoutMs, int wakeFd) {
  Wake wake;
  ReadOnce(timeoutMs, wakeFd, wake);
  // A partial sequence is finished before returning, while the arrival times of its bytes can
  // still be told; bytes left in the kernel until a later call would all seem late.
  while (!wake.terminalGone && decoder_.Deadline()) ReadOnce(-1, -1, wake);
  return wake;
}

}  // namespace dv
