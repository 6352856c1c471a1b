// The running program's own file, read-only: a document too large for the image block is
// stored there after the program's bytes. The platform opens it; the reader sees only a view.
#pragma once

#include <cstdint>
#include <span>

namespace dv {

class ProgramFile {
 public:
  virtual ~ProgramFile() = default;
  virtual std::uint64_t Size() const = 0;
  // Copies the bytes at offset into `into`; false when they do not all lie in the file or
  // cannot be read.
  virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
  // A read-only view of the bytes [offset, offset + length), valid while this object lives;
  // empty when they do not all lie in the file or cannot be mapped.
  virtual std::span<const std::uint8_t> View(std::uint64_t offset, std::uint64_t length) = 0;
  // The view's pages are not needed for now: the system may drop them and read them again from
  // the file when they are next touched. The bytes seen do not change.
  virtual void Forget(std::span<const std::uint8_t> part) { (void)part; }
};

// A program file held in memory: for tests and for the document tool, which has read the file.
class ProgramBytes final : public ProgramFile {
 public:
  explicit ProgramBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::span<std::uint8_t> into) override {
    const std::span<const std::uint8_t> part = View(offset, into.size());
    if (part.size() != into.size()) return false;
    for (std::size_t i = 0; i < part.size(); ++i) into[i] = part[i];
    return true;
  }
  std::span<const std::uint8_t> View(std::uint64_t offset, std::uint64_t length) override {
    if (offset > bytes_.size() || length > bytes_.size() - offset) return {};
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace dv
