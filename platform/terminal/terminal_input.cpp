// Reading the terminal: poll with the decoder's deadline, read what is there, decode it.
#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "screen/pc_keys.h"

namespace dv {

namespace {

// A tty hands out at most about 4 KiB a read. Reads go on while they bring a good part of
// that (a paste), up to this many in one wait, so that a paste is read as fast as it comes
// without the wait becoming a loop that never returns to the program.
constexpr std::size_t kReadBytes = 4096;
constexpr ssize_t kPasteReadBytes = 512;
constexpr int kReadsPerWait = 16;

// Whether a descriptor has something to read now.
bool Readable(int fd) {
  if (fd < 0) return false;
  struct pollfd p = {fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace

bool TerminalInput::DrainedRecently() const {
  return lastReadShort_ && NowUs() - lastReadUs_ < 1000;
}

TerminalInput::TerminalInput(int fd, bool utf8) : fd_(fd), decoder_(utf8) {}

void TerminalInput::Note(const KeyQueue::Added& added, Wake& wake) {
  wake.dropped += added.dropped;
  wake.escOverPaste = wake.escOverPaste || added.escOvertook;
}

void TerminalInput::Queue(const DecodedKey& key, Wake& wake) {
  const std::optional<PcKey> pcKey = PcKeyOf(key);
  if (!pcKey) {
    ++wake.suspends;
  } else if (*pcKey == PcKey{pc_key::kCtrlC, false}) {
    wake.interrupt = true;
  } else {
    Note(queue_.Add(*pcKey), wake);
  }
}

// One poll and one read: decodes what came and resolves a partial sequence whose time is up.
// True when the read was large enough that more may be waiting.
bool TerminalInput::ReadOnce(int timeoutMs, int wakeFd, Wake& wake) {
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
  bool full = false;
  if (ready > 0 && fds[0].revents != 0) {
    std::uint8_t buffer[kReadBytes];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    full = n >= kPasteReadBytes;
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
  return full;
}

TerminalInput::Wake TerminalInput::Wait(int timeoutMs, int wakeFd) {
  Wake wake;
  bool more = ReadOnce(timeoutMs, wakeFd, wake);
  for (int i = 1; more && i < kReadsPerWait && !wake.terminalGone && !wake.interrupt; ++i)
    more = ReadOnce(0, -1, wake);
  // A partial sequence is finished before returning, while the arrival times of its bytes can
  // still be told; bytes left in the kernel until a later call would all seem late. A signal
  // meanwhile is not kept waiting for it: the key is finished by the next wait.
  while (!wake.terminalGone && !wake.interrupt && decoder_.Deadline() && !Readable(wakeFd))
    ReadOnce(-1, wakeFd, wake);
  return wake;
}

}  // namespace dv
