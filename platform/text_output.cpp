// Whole-text output to a stream.
#include "platform/text_output.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace dv {

// Flushes right after writing, so an error that buffering would hide until later still decides the
// exit code.
int WriteAllOrReport(std::FILE* out, std::string_view bytes, std::string_view failurePrefix) {
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
  const bool failed = written != bytes.size() || std::fflush(out) != 0 || std::ferror(out);
  if (!failed) return 0;
  // Saved first, because building the prefix or the message may change errno.
  const int e = errno;
  const std::string prefix(failurePrefix);
  std::fprintf(stderr, "%s: %s\n", prefix.c_str(), e != 0 ? std::strerror(e) : "write error");
  return 1;
}

}  // namespace dv
