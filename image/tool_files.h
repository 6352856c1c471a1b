// The files mkdocview reads and writes: reading with a size limit, replacing a file whole
// without following links planted beside it, and running a reader from a private copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// The whole file, or nothing with `error` set to the system's message ("Is a directory", ...).
// A file of more than `limit` bytes is refused unread, with `tooLarge` set to its size (or to
// kSizeUnknown when a stream had more than that).
// With regularOnly, anything but a regular file (a device, a FIFO, a socket) is refused unread,
// with `notRegular` set, and opening it never waits for a writer.
constexpr std::size_t kSizeUnknown = static_cast<std::size_t>(-1);
std::optional<std::string> ReadFileLimited(const std::string& path, std::size_t limit,
                                           std::string& error, std::size_t& tooLarge);
std::optional<std::string> ReadRegularFileLimited(const std::string& path, std::size_t limit,
                                                  std::string& error, std::size_t& tooLarge,
                                                  bool& notRegular);

// What a path names, following symbolic links: whether it exists, whether it is a regular file,
// and which file it is (device and inode).
struct FileIdentity {
  bool exists = false;
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool SameFileAs(const FileIdentity& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
};
FileIdentity IdentifyFile(const std::string& path);

// Writes the bytes to path through a new temporary file beside it (created exclusively, so no
// link planted there is followed), made `mode`, then renamed over path.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                         std::string& error);

// Writes the program to a private temporary file, runs it on this terminal, removes it and
// returns its exit code (128 + the signal when one ended it; then the terminal's line settings
// and modes are given back, as the reader had no chance to). Where a folder forbids running
// programs (mounted noexec) the next of PrivateCopyFolders is tried, and `note` says so. -1
// with `error` set, naming each folder tried and why, when it could not be run at all.
int RunPrivateCopy(std::string_view program, std::string& error, std::string& note);

// The folders a private copy is tried in: TMPDIR, /tmp, /var/tmp, XDG_RUNTIME_DIR, each once.
std::vector<std::string> PrivateCopyFolders(const char* tmpdir, const char* runtimeDir);

}  // namespace dv
