// POSIX file and printer outputs for text channels.
#include "screen/platform/file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "screen/platform/pc_bios.h"

namespace dv {

namespace {

// Opens files, a printer device or a printer command as streams, and reports failures as
// errno-style numbers. Open picks the stream type from the name, the mode and the printer setting,
// and hands the new stream to the caller, who writes to it and then closes it. Both writing
// streams send their bytes through WriteAll, which carries on after short writes and interrupted
// calls. Close is where late failures show, so its status matters as much as that of Write.
int WriteAll(int fd, const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno ? errno : EIO;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return 0;
}

class FdStream : public ChannelStream {
 public:
  explicit FdStream(int fd) : fd_(fd) {}
  // Releases the descriptor if Close was not called; without Close there is no fsync and no
  // status.
  ~FdStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  int Write(const std::uint8_t* data, std::size_t length) override {
    if (fd_ < 0) return EBADF;
    return WriteAll(fd_, data, length);
  }
  int Close() override {
    if (fd_ < 0) return 0;
    int status = 0;
    // EINVAL and EROFS mean that the descriptor does not support syncing, as with many devices, so
    // they do not count as lost data.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) status = errno;
    if (::close(fd_) != 0 && status == 0) status = errno ? errno : EIO;
    // Marks the stream closed even after an error, so that a second Close or the destructor cannot
    // close a descriptor number that has since been reused.
    fd_ = -1;
    return status;
  }

 private:
  int fd_;
};

// Nothing to write: the stream of an existence test.
class ProbeStream : public ChannelStream {
 public:
  int Write(const std::uint8_t*, std::size_t) override { return EBADF; }
  int Close() override { return 0; }
};

// A printer command: /bin/sh -c command with the bytes on its standard input.
class CommandStream : public ChannelStream {
 public:
  CommandStream(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  ~CommandStream() override { Close(); }
  int Write(const std::uint8_t* data, std::size_t length) override {
    if (fd_ < 0) return EPIPE;
    return WriteAll(fd_, data, length);
  }
  int Close() override {
    if (pid_ < 0) return 0;
    int status = 0;
    // The pipe must be closed before the wait: a command that reads to the end of its input would
    // otherwise never finish, and waitpid would never return.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    int wstatus = 0;
    while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // A nonzero exit or death by a signal counts as a failed print, even if the pipe took all the
    // bytes.
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) status = EIO;
    return status;
  }

 private:
  int fd_;
  pid_t pid_;
};

int OpenCommand(const std::string& command, std::unique_ptr<ChannelStream>& stream) {
  // A command that closes its input must give a write failure, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  // Close-on-exec keeps the pipe's write end out of the shell; a copy held there would stop the
  // command from seeing the end of its input.
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Saved first, because the close calls may change errno.
    const int e = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return e;
  }
  if (pid == 0) {
    ::dup2(fds[0], 0);
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    // An ignored signal stays ignored across exec, so the command gets the default handling back.
    std::signal(SIGPIPE, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  stream = std::make_unique<CommandStream>(fds[1], pid);
  return 0;
}

}  // namespace

FileStreams::FileStreams(std::string fileRoot, std::string printer)
    : fileRoot_(std::move(fileRoot)), printer_(std::move(printer)) {}

// With root "/data", "a.txt" becomes "/data/a.txt", while "/tmp/a.txt" stays as it is.
std::string FileStreams::Resolve(const std::string& name) const {
  if (fileRoot_.empty() || (!name.empty() && name[0] == '/')) return name;
  return fileRoot_ + "/" + name;
}

int FileStreams::Open(const std::string& name, StreamMode mode,
                      std::unique_ptr<ChannelStream>& stream) {
  if (name == "LPT1") {
    // The printer name exists as a device name even when no printer is set, so the probe succeeds
    // before that check.
    if (mode == StreamMode::Probe) {
      stream = std::make_unique<ProbeStream>();
      return 0;
    }
    if (printer_.empty()) return ENODEV;
    if (printer_[0] == '|') return OpenCommand(printer_.substr(1), stream);
    // Appends whatever the mode, so a job sent to a file follows the earlier ones instead of
    // replacing them.
    const int fd = ::open(printer_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    stream = std::make_unique<FdStream>(fd);
    return 0;
  }
  if (name.empty()) return ENOENT;
  const std::string path = Resolve(name);
  if (mode == StreamMode::Probe) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno ? errno : ENOENT;
    stream = std::make_unique<ProbeStream>();
    return 0;
  }
  // O_NONBLOCK keeps the open from waiting for a FIFO's reader, and O_NOCTTY keeps a terminal from
  // becoming the controlling one. Blocking writes are restored once the file proves regular.
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  flags |= mode == StreamMode::CreateNew ? O_EXCL : O_TRUNC;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return errno ? errno : EIO;
  // Checks the opened descriptor, not the path, so the answer is about the very file that will be
  // written.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A FIFO or a device is no export file.
    ::close(fd);
    return ENOENT;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  stream = std::make_unique<FdStream>(fd);
  return 0;
}

// Tests access without opening anything or starting the command; a bare "|" names no command and
// counts as offline.
std::uint8_t FileStreams::PrinterStatus() const {
  if (printer_.empty()) return kPrinterOfflineStatus;
  if (printer_[0] == '|') return printer_.size() > 1 ? kPrinterReadyStatus : kPrinterOfflineStatus;
  if (::access(printer_.c_str(), W_OK) == 0) return kPrinterReadyStatus;
  if (errno == ENOENT) {
    // A file that does not exist yet can take data when its folder can.
    std::string folder = printer_;
    // "out.prn" gives ".", "/out.prn" gives "/" and "/spool/out.prn" gives "/spool".
    const auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
    if (::access(folder.c_str(), W_OK) == 0) return kPrinterReadyStatus;
  }
  return kPrinterOfflineStatus;
}

}  // namespace dv
