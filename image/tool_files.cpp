// File work of the document tool, on POSIX calls so that it can refuse a directory by name,
// create its temporary files exclusively and run a reader it has written.
#include "image/tool_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit,
                                           std::string& error, std::size_t& tooLarge) {
  tooLarge = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

int RunPrivateCopy(std::string_view program, std::string& error) {
  const char* tmp = ::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mkdocview-view-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error = SystemMessage();
    return -1;
  }
  const bool written = ::fchmod(fd, 0700) == 0 && WriteAll(fd, program);
  if (!written) error = SystemMessage();
  if (::close(fd) != 0 && written) error = SystemMessage();
  if (!written || !error.empty()) {
    ::unlink(path.c_str());
    return -1;
  }
  // The reader owns the terminal while it runs; an interrupt is its to handle.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t child = ::fork();
  if (child == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    char* const argv[] = {path.data(), nullptr};
    ::execv(path.c_str(), argv);
    ::_exit(127);
  }
  int status = 0;
  int code = -1;
  if (child < 0) {
    error = SystemMessage();
  } else {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  ::unlink(path.c_str());
  return code;
}

}  // namespace dv
