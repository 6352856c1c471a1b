// POSIX file and printer outputs for text channels. Every output is written without blocking:
// an output that takes no data for the stall timeout fails the write instead of hanging the
// reader, and a reader that went away gives a failure, never a SIGPIPE that ends the program.
// Outputs are buffered (4 KiB, and whenever the caller flushes), and every wait for an output
// wakes for the platform's signals, which it hands to the platform's wait hook at once.
#include "platform/file_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/monotonic_clock.h"
#include "platform/pc_bios.h"

extern char** environ;

namespace dv {

namespace {


// Keeps SIGPIPE blocked for this thread while it exists; Absorb takes back a SIGPIPE that a
// write raised, so the write reports EPIPE and nothing else happens.
class SigPipeBlock {
 public:
  SigPipeBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigPipeBlock() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SigPipeBlock(const SigPipeBlock&) = delete;
  SigPipeBlock& operator=(const SigPipeBlock&) = delete;

  void Absorb() {
    if (wasPending_) return;
    const timespec zero{};
    while (sigtimedwait(&set_, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }

 private:
  sigset_t set_;
  sigset_t old_;
  bool wasPending_ = false;
};

// One wait on an output: polls fd for events (or just sleeps when fd is -1) for at most ms,
// waking at once for the platform's wake descriptor and then calling its hook, which may end
// the program. True when fd is ready.
bool WaitOnce(const StreamWait& wait, int fd, short events, int ms) {
  pollfd p[2] = {{fd, events, 0}, {wait.wakeFd, POLLIN, 0}};
  const int r = ::poll(p, 2, ms);
  if (wait.onWake && (r == 0 || (p[1].revents & POLLIN) != 0)) wait.onWake();
  return r > 0 && fd >= 0 && p[0].revents != 0;
}

// Writes all bytes to a non-blocking fd. Fails with ETIMEDOUT when the fd takes nothing for the
// stall timeout, and with EPIPE as soon as readerGone (checked while waiting) says nobody will
// read. guardSigPipe: the fd is a FIFO or socket, whose reader can go away.
int WriteAll(int fd, const std::uint8_t* data, std::size_t length, const StreamWait& wait,
             const std::function<bool()>& readerGone, bool guardSigPipe) {
  std::optional<SigPipeBlock> block;
  if (guardSigPipe) block.emplace();
  std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(wait.stallMs);
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      deadline = NowMs() + static_cast<std::uint64_t>(wait.stallMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      const int e = errno ? errno : EIO;
      if (e == EPIPE && block) block->Absorb();
      return e;
    }
    // The output is full: wait for room in short slices, so a reader that ended is noticed.
    for (;;) {
      if (readerGone && readerGone()) return EPIPE;
      const std::uint64_t now = NowMs();
      if (now >= deadline) return ETIMEDOUT;
      if (WaitOnce(wait, fd, POLLOUT, static_cast<int>(std::min<std::uint64_t>(deadline - now, 50))))
        break;
    }
  }
  return 0;
}

// An output that holds bytes back until 4 KiB have gathered or the caller flushes, so that a
// job makes a few large writes instead of one per byte. A failed flush drops what it held.
class BufferedStream : public ChannelStream {
 public:
  int Write(const std::uint8_t* data, std::size_t length) override {
    pending_.insert(pending_.end(), data, data + length);
    return pending_.size() >= kFlushBytes ? Flush() : 0;
  }
  int Flush() override {
    if (pending_.empty()) return 0;
    const int status = Send(pending_.data(), pending_.size());
    pending_.clear();
    return status;
  }

 protected:
  static constexpr std::size_t kFlushBytes = 4096;
  // Writes the bytes to the output itself.
  virtual int Send(const std::uint8_t* data, std::size_t length) = 0;
  bool HasPending() const { return !pending_.empty(); }

 private:
  std::vector<std::uint8_t> pending_;
};

// A file or device. Regular files are synced at close, so a full disk that shows only when the
// data reaches the disk is still reported.
class FdStream : public BufferedStream {
 public:
  FdStream(int fd, const StreamWait& wait) : fd_(fd), wait_(wait) {
    struct stat st {};
    guardSigPipe_ = ::fstat(fd_, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  }
  // Left without Close (the program ends at a signal): what is held back goes out if the
  // output takes it at once.
  ~FdStream() override {
    if (fd_ < 0) return;
    if (HasPending()) {
      wait_.stallMs = 0;
      wait_.onWake = nullptr;
      Flush();
    }
    ::close(fd_);
  }
  int Close() override {
    if (fd_ < 0) return 0;
    int status = Flush();
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd_) != 0 && errno != EINVAL &&
        errno != EROFS && errno != ENOTSUP && status == 0)
      status = errno;
    if (::close(fd_) != 0 && status == 0 && errno != EINTR) status = errno ? errno : EIO;
    fd_ = -1;
    return status;
  }

 protected:
  int Send(const std::uint8_t* data, std::size_t length) override {
    if (fd_ < 0) return EBADF;
    return WriteAll(fd_, data, length, wait_, nullptr, guardSigPipe_);
  }

 private:
  int fd_;
  StreamWait wait_;
  bool guardSigPipe_ = true;
};

// Nothing to write: the stream of an existence test.
class ProbeStream : public ChannelStream {
 public:
  int Write(const std::uint8_t*, std::size_t) override { return EBADF; }
  int Close() override { return 0; }
};

// Waits at most ms (negative: without limit) for the child to end, waking for signals as every stream wait does; true
// when it has ended, with its wait status.
bool WaitChild(pid_t pid, int ms, const StreamWait& wait, int& wstatus) {
  constexpr std::uint64_t kSliceMs = 10;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(ms, 0));
  for (;;) {
    const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) {
      wstatus = 0;  // reaped elsewhere: its status is unknown
      return true;
    }
    std::uint64_t slice = kSliceMs;
    if (ms >= 0) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) return false;
      slice = std::min(deadline - now, kSliceMs);
    }
    WaitOnce(wait, -1, 0, static_cast<int>(slice));
  }
}

// A printer command: /bin/sh -c command in its own session, with the bytes on its standard
// input. The stream keeps a copy of the pipe's read end, so bytes the command left unread when
// it ended can be counted: a command that fails or ends before reading everything is a failure.
// A command that took everything is waited for as long as it runs (a slow spooler, a printer
// across the network); one whose bytes were lost is stopped instead.
class CommandStream : public BufferedStream {
 public:
  CommandStream(int writeFd, int readFd, pid_t pid, const StreamWait& wait,
                std::shared_ptr<std::vector<pid_t>> givenUp)
      : fd_(writeFd), readFd_(readFd), pid_(pid), wait_(wait), givenUp_(std::move(givenUp)) {}
  // Left without Close (given up at Esc or at the pause, or the program ends at a signal): a
  // command that took its bytes finishes on its own; one that lost bytes is told to stop.
  // Nothing waits here: a command still running is collected by FileStreams::ReapGivenUp once
  // it ends.
  ~CommandStream() override {
    if (pid_ < 0) return;
    if (fd_ >= 0 && HasPending()) {
      wait_.stallMs = 0;
      wait_.onWake = nullptr;
      Flush();
    }
    if (fd_ >= 0) ::close(fd_);
    const bool ended = Ended();
    if (!ended && lost_) ::kill(-pid_, SIGTERM);
    if (!ended) givenUp_->push_back(pid_);
    ::close(readFd_);
  }

  bool Busy(int waitMs) override {
    EndInput();
    if (pid_ < 0 || ended_ || lost_) return false;
    if (WaitChild(pid_, waitMs, wait_, wstatus_)) ended_ = true;
    return !ended_;
  }

  // A cancelled job's tail is not worth a wait, nor stopping the command for: what the pipe
  // does not take at once is dropped without counting as lost.
  void Cancel() override {
    if (fd_ < 0) return;
    const bool lostBefore = lost_;
    const int stallMs = wait_.stallMs;
    wait_.stallMs = 0;
    Flush();
    wait_.stallMs = stallMs;
    lost_ = lostBefore;
    ::close(fd_);
    fd_ = -1;
  }

  int Close() override {
    if (pid_ < 0) return 0;
    EndInput();
    int status = 0;
    if (!ended_ && lost_) {
      // Its bytes are lost: stop the command and its children rather than wait for them.
      ::kill(-pid_, SIGTERM);
      if (!WaitChild(pid_, 1000, wait_, wstatus_)) {
        ::kill(-pid_, SIGKILL);
        WaitChild(pid_, -1, wait_, wstatus_);
      }
    } else if (!ended_) {
      WaitChild(pid_, -1, wait_, wstatus_);
    }
    ended_ = true;
    pid_ = -1;
    int unread = 0;
    if (::ioctl(readFd_, FIONREAD, &unread) != 0) unread = 0;
    ::close(readFd_);
    readFd_ = -1;
    if (lost_ || !WIFEXITED(wstatus_) || WEXITSTATUS(wstatus_) != 0 || unread > 0) status = EIO;
    return status;
  }

 protected:
  int Send(const std::uint8_t* data, std::size_t length) override {
    // Bytes written after the command ended would wait in the pipe for nobody.
    const int status = fd_ < 0 || Ended()
                           ? EPIPE
                           : WriteAll(fd_, data, length, wait_, [this] { return Ended(); },
                                      false);  // the read end kept here: never EPIPE
    if (status != 0) lost_ = true;
    return status;
  }

 private:
  // Sends what is held back and closes the command's input, once.
  void EndInput() {
    if (fd_ < 0) return;
    Flush();
    ::close(fd_);
    fd_ = -1;
  }
  bool Ended() {
    if (!ended_ && pid_ >= 0 && ::waitpid(pid_, &wstatus_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

  int fd_;
  int readFd_;
  pid_t pid_;
  StreamWait wait_;
  bool ended_ = false;
  bool lost_ = false;  // some bytes never reached the command
  int wstatus_ = 0;
  std::shared_ptr<std::vector<pid_t>> givenUp_;
};

int OpenCommand(const std::string& command, const StreamWait& wait,
                const std::shared_ptr<std::vector<pid_t>>& givenUp,
                std::unique_ptr<ChannelStream>& stream) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;  // no controlling terminal: the command cannot take the screen
#else
  flags |= POSIX_SPAWN_SETPGROUP;
#endif
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = -1;
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int e = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv),
                              environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (e != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return e;
  }
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  stream = std::make_unique<CommandStream>(fds[1], fds[0], pid, wait, givenUp);
  return 0;
}

bool IsPipeOrSocket(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

}  // namespace

FileStreams::FileStreams(std::string fileRoot, std::string printer)
    : fileRoot_(std::move(fileRoot)), printer_(std::move(printer)) {}

std::string FileStreams::Resolve(const std::string& name) const {
  if (fileRoot_.empty() || (!name.empty() && name[0] == '/')) return name;
  return fileRoot_ + "/" + name;
}

int FileStreams::OpenPrinter(StreamMode mode, std::unique_ptr<ChannelStream>& stream) const {
  if (mode == StreamMode::Probe) {
    stream = std::make_unique<ProbeStream>();
    return 0;
  }
  if (printer_.empty()) return ENODEV;
  if (printer_[0] == '|') return OpenCommand(printer_.substr(1), Wait(), givenUp_, stream);
  // A FIFO without a reader fails here (ENXIO) instead of waiting for one.
  const int fd =
      ::open(printer_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
             0666);
  if (fd < 0) return errno ? errno : EIO;
  stream = std::make_unique<FdStream>(fd, Wait());
  return 0;
}

void FileStreams::ReapGivenUp() {
  std::vector<pid_t>& pids = *givenUp_;
  std::erase_if(pids, [](pid_t pid) {
    int wstatus = 0;
    const pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);  // ended, or not ours to wait for any more
  });
}

int FileStreams::Open(const std::string& name, StreamMode mode,
                      std::unique_ptr<ChannelStream>& stream) {
  ReapGivenUp();
  if (name == "LPT1") return OpenPrinter(mode, stream);
  if (name.empty()) return ENOENT;
  const std::string path = Resolve(name);
  struct stat st {};
  if (mode == StreamMode::Probe) {
    // The name exists, readable or not (a dangling symbolic link included).
    if (::lstat(path.c_str(), &st) != 0) return errno ? errno : ENOENT;
    stream = std::make_unique<ProbeStream>();
    return 0;
  }
  // A FIFO or a socket is no export file: refused before it could wait for a reader. (With
  // CreateNew every existing name fails with EEXIST.)
  if (mode == StreamMode::Create && ::stat(path.c_str(), &st) == 0 && IsPipeOrSocket(st.st_mode))
    return ENOENT;
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  flags |= mode == StreamMode::CreateNew ? O_EXCL : O_TRUNC;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno == ENXIO ? ENOENT : (errno ? errno : EIO);
  if (::fstat(fd, &st) != 0 || IsPipeOrSocket(st.st_mode)) {
    ::close(fd);
    return ENOENT;
  }
  stream = std::make_unique<FdStream>(fd, Wait());
  return 0;
}

std::uint8_t FileStreams::PrinterStatus() const {
  if (printer_.empty()) return kPrinterOfflineStatus;
  if (printer_[0] == '|') return printer_.size() > 1 ? kPrinterReadyStatus : kPrinterOfflineStatus;
  if (::access(printer_.c_str(), W_OK) == 0) return kPrinterReadyStatus;
  if (errno == ENOENT) {
    // A file that does not exist yet can take data when its folder can.
    std::string folder = printer_;
    const auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
    if (::access(folder.c_str(), W_OK) == 0) return kPrinterReadyStatus;
  }
  return kPrinterOfflineStatus;
}

}  // namespace dv
