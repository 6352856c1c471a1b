// File work of the document tool, on POSIX calls so that it can refuse a directory by name,
// create its temporary files exclusively and run a reader it has written.
#include "image/tool_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace dv {

namespace {

std::string SystemMessage() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

namespace {

std::optional<std::string> ReadLimited(const std::string& path, std::size_t limit, std::string& error,
                                       std::size_t& tooLarge, bool regularOnly, bool& notRegular) {
  tooLarge = 0;
  notRegular = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
  if (fd < 0) {
    error = SystemMessage();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = SystemMessage();
    ::close(fd);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    ::close(fd);
    return std::nullopt;
  }
  if (regularOnly && !S_ISREG(st.st_mode)) {
    notRegular = true;
    error = "not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
    tooLarge = static_cast<std::size_t>(st.st_size);
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = SystemMessage();
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > limit) {  // a pipe or a file that grew: stop at the limit
      tooLarge = kSizeUnknown;
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return data;
}

}  // namespace

std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit,
                                           std::string& error, std::size_t& tooLarge) {
  bool notRegular = false;
  return ReadLimited(path, limit, error, tooLarge, false, notRegular);
}

std::optional<std::string> ReadRegularFileLimited(const std::string& path, std::size_t limit,
                                                  std::string& error, std::size_t& tooLarge,
                                                  bool& notRegular) {
  return ReadLimited(path, limit, error, tooLarge, true, notRegular);
}

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  return id;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                         std::string& error) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temp = (folder / ("." + target.filename().string() + ".mkdocview-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = SystemMessage();
    return false;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode) & ~mask) == 0 && WriteAll(fd, bytes);
  if (!ok) error = SystemMessage();
  if (::close(fd) != 0 && ok) {
    error = SystemMessage();
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = SystemMessage();
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::vector<std::string> PrivateCopyFolders(const char* tmpdir, const char* runtimeDir) {
  std::vector<std::string> folders;
  const auto add = [&](const char* folder) {
    if (folder == nullptr || *folder == '\0') return;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.emplace_back(folder);
  };
  add(tmpdir);
  add("/tmp");
  add("/var/tmp");
  add(runtimeDir);
  return folders;
}

namespace {

// Why the exec of a written copy failed, or 0 when it ran (the child's end of the pipe closes
// on exec, so the read sees the end of the pipe).
int ExecFailure(int readEnd) {
  int failure = 0;
  while (true) {
    const ssize_t n = ::read(readEnd, &failure, sizeof failure);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof failure) ? failure : 0;
  }
}

// The terminal as it was before the reader ran, to give back when the reader is killed before
// it can do so itself.
class TerminalBefore {
 public:
  TerminalBefore() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      if (::isatty(fd) && ::tcgetattr(fd, &settings_) == 0) {
        fd_ = fd;
        break;
      }
    }
  }

  // The line settings back, and xterm's modes as the reader found them: its saved private
  // modes restored, the normal screen, the cursor shown, the colours reset.
  void GiveBack() const {
    if (fd_ < 0) return;
    ::tcsetattr(fd_, TCSANOW, &settings_);
    const char* term = ::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return;
    WriteAll(fd_, "\x1b[?1007;1036;1039r\x1b[?1049l\x1b[?25h\x1b[0m\r\n");
  }

 private:
  int fd_ = -1;
  termios settings_{};
};

// The copy written into `folder` and run: its exit code (with `error` saying so when a signal
// ended it); -1 with `error` set when it could not be written, -2 with `execError` set when it
// was written but could not be run from there.
int RunFrom(const std::string& folder, std::string_view program, std::string& error, int& execError) {
  std::string path = folder + "/mkdocview-view-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error = folder + ": " + SystemMessage();
    return -1;
  }
  bool written = ::fchmod(fd, 0700) == 0 && WriteAll(fd, program);
  if (!written) error = folder + ": " + SystemMessage();
  if (::close(fd) != 0 && written) {
    error = folder + ": " + SystemMessage();
    written = false;
  }
  int pipeEnds[2];
  if (written && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error = SystemMessage();
    written = false;
  }
  if (!written) {
    ::unlink(path.c_str());
    return -1;
  }
  // The reader owns the terminal while it runs; an interrupt is its to handle.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  const TerminalBefore terminal;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    char* const argv[] = {path.data(), nullptr};
    ::execv(path.c_str(), argv);
    const int failure = errno;
    WriteAll(pipeEnds[1], std::string_view(reinterpret_cast<const char*>(&failure), sizeof failure));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  int code = -1;
  if (child < 0) {
    error = SystemMessage();
  } else {
    execError = ExecFailure(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (execError != 0) {
      code = -2;
    } else if (WIFSIGNALED(status)) {
      terminal.GiveBack();
      code = 128 + WTERMSIG(status);
      error = "the reader was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
              ::strsignal(WTERMSIG(status)) + "); the terminal's settings are given back";
    } else {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
  }
  ::close(pipeEnds[0]);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  ::unlink(path.c_str());
  return code;
}

}  // namespace

int RunPrivateCopy(std::string_view program, std::string& error, std::string& note) {
  const std::vector<std::string> folders = PrivateCopyFolders(::getenv("TMPDIR"), ::getenv("XDG_RUNTIME_DIR"));
  std::string refused;  // the folders where the copy could not run, and why
  for (const std::string& folder : folders) {
    int execError = 0;
    std::string failure;
    const int code = RunFrom(folder, program, failure, execError);
    if (code >= 0) {
      if (!refused.empty()) note = "the reader could not run from " + refused + "; it ran from " + folder;
      if (!failure.empty()) note += (note.empty() ? "" : "; ") + failure;
      return code;
    }
    if (code == -2) failure = folder + ": " + std::strerror(execError);
    refused += (refused.empty() ? "" : ", ") + failure;
    // Only a folder that forbids running programs (noexec) is worth another try.
    if (code == -2 && execError != EACCES && execError != EPERM) break;
  }
  error = "the temporary reader could not run (" + refused +
          "); set TMPDIR to a folder where programs may run (one not mounted noexec)";
  return -1;
}

}  // namespace dv
