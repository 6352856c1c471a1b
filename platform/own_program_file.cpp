// The program's own file on POSIX: opened through /proc/self/exe (the running image itself, even
// when its name has been replaced since), read with pread and viewed through a read-only private
// mapping whose clean pages can be given back to the system.
#include "platform/own_program_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dv {

namespace {

class OwnProgramFile final : public ProgramFile {
 public:
  OwnProgramFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~OwnProgramFile() override {
    if (map_ != nullptr) ::munmap(map_, mapLength_);
    ::close(fd_);
  }

  std::uint64_t Size() const override { return size_; }

  bool Read(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (offset > size_ || into.size() > size_ - offset) return false;
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done,
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::span<const std::uint8_t> View(std::uint64_t offset, std::uint64_t length) override {
    if (offset > size_ || length > size_ - offset || length == 0 || map_ != nullptr) return {};
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t start = offset - offset % page;
    mapLength_ = static_cast<std::size_t>(offset + length - start);
    void* map = ::mmap(nullptr, mapLength_, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(start));
    if (map == MAP_FAILED) return {};
    map_ = map;
    return {static_cast<const std::uint8_t*>(map) + (offset - start), static_cast<std::size_t>(length)};
  }

  // Only whole pages inside the part are given back; those at its edges may hold bytes in use.
  void Forget(std::span<const std::uint8_t> part) override {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(part.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + part.size()) / page * page;
    if (map_ != nullptr && last > first)
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  }

 private:
  int fd_;
  std::uint64_t size_;
  void* map_ = nullptr;
  std::size_t mapLength_ = 0;
};

}  // namespace

std::unique_ptr<ProgramFile> OpenOwnProgramFile(std::string& error) {
  return OpenProgramFile("/proc/self/exe", error);
}

std::unique_ptr<ProgramFile> OpenProgramFile(const char* path, std::string& error) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    error = known ? "not a regular file" : std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<OwnProgramFile>(fd, static_cast<std::uint64_t>(st.st_size));
}

}  // namespace dv
