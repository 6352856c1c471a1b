// Checking a reader program before its image block is read or replaced. The ELF header, its
// program headers and its section headers say how long the file must be; a copy cut short
// anywhere after its image block still holds the block but is no longer a program.
#include "image/reader_program.h"

#include "image/document_image.h"
#include "image/extended_image.h"
#include "image/image_block.h"

namespace dv {

namespace {

constexpr std::uint32_t kLoadSegment = 1;  // PT_LOAD
constexpr std::uint32_t kNoBitsSection = 8;  // SHT_NOBITS: no bytes in the file

// Field offsets of the ELF headers, for 32- and 64-bit files.
struct ElfLayout {
  std::size_t phoff, shoff, phentsize, phnum, shentsize, shnum, wordSize;
  std::size_t pType, pOffset, pFilesz;
  std::size_t shType, shOffset, shSize;
};
constexpr ElfLayout kElf32 = {28, 32, 42, 44, 46, 48, 4, 0, 4, 16, 4, 16, 20};
constexpr ElfLayout kElf64 = {32, 40, 54, 56, 58, 60, 8, 0, 8, 32, 4, 24, 32};

class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  // Little-endian unsigned of `size` bytes at offset; false when it lies outside.
  bool Read(std::size_t offset, std::size_t size, std::uint64_t& value) const {
    if (offset > b_.size() || size > b_.size() - offset) return false;
    value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | b_[offset + i];
    return true;
  }

 private:
  std::span<const std::uint8_t> b_;
};

ReaderProgram Fail(std::string problem) {
  ReaderProgram r;
  r.problem = std::move(problem);
  return r;
}

bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

ReaderProgram CheckReaderProgram(std::span<const std::uint8_t> file) {
  // A document stored after the program is no part of the program: the checks below look only
  // at what lies before it.
  ProgramBytes bytes(file);
  ExtendedDocument stored;
  if (EndsWithTrailer(bytes)) {
    stored = LoadExtendedDocument(bytes);
    if (stored.text.empty()) return Fail("holds a damaged extended image: the document after the program " + stored.problem);
  }
  const std::span<const std::uint8_t> program = file.first(stored.text.empty() ? file.size() : stored.offset);
  const BlockSearch found = FindImageBlock(program);
  if (found.count == 0) return Fail("holds no document image (its marker is missing)");
  if (found.count > 1)
    return Fail("holds the image marker " + std::to_string(found.count) +
                " times; cannot tell which block is the image");
  if (!found.fits) return Fail("holds a document image that is cut short");
  const bool elf = program.size() >= 20 && program[0] == 0x7F && program[1] == 'E' &&
                   program[2] == 'L' && program[3] == 'F';
  if (!elf || (program[4] != 1 && program[4] != 2) || program[5] != 1)
    return Fail("is not a program (no little-endian ELF header), though it holds the image marker");
  const ElfLayout& l = program[4] == 2 ? kElf64 : kElf32;
  const Bytes b(program);
  const std::uint64_t size = program.size();
  std::uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
  if (!b.Read(l.phoff, l.wordSize, phoff) || !b.Read(l.shoff, l.wordSize, shoff) ||
      !b.Read(l.phentsize, 2, phentsize) || !b.Read(l.phnum, 2, phnum) ||
      !b.Read(l.shentsize, 2, shentsize) || !b.Read(l.shnum, 2, shnum))
    return Fail("is cut short: its ELF header is incomplete");
  const std::string cut = "is cut short: the program needs more bytes than the file has";
  if (!Within(phoff, phentsize * phnum, size) || (shoff != 0 && !Within(shoff, shentsize * shnum, size)))
    return Fail(cut);
  bool blockLoaded = false;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const std::uint64_t at = phoff + i * phentsize;
    std::uint64_t type = 0, offset = 0, filesz = 0;
    if (!b.Read(at + l.pType, 4, type) || !b.Read(at + l.pOffset, l.wordSize, offset) ||
        !b.Read(at + l.pFilesz, l.wordSize, filesz))
      return Fail(cut);
    if (!Within(offset, filesz, size)) return Fail(cut);
    if (type == kLoadSegment && offset <= found.offset && found.offset + kImageSize <= offset + filesz)
      blockLoaded = true;
  }
  for (std::uint64_t i = 0; shoff != 0 && i < shnum; ++i) {
    const std::uint64_t at = shoff + i * shentsize;
    std::uint64_t type = 0, offset = 0, sectionSize = 0;
    if (!b.Read(at + l.shType, 4, type) || !b.Read(at + l.shOffset, l.wordSize, offset) ||
        !b.Read(at + l.shSize, l.wordSize, sectionSize))
      return Fail(cut);
    if (type != kNoBitsSection && !Within(offset, sectionSize, size)) return Fail(cut);
  }
  if (!blockLoaded) return Fail("holds the image marker outside the program's loaded data");
  const DocumentImageView image{program.data() + found.offset};
  const bool extended = image.SaysExtended();
  if (extended && stored.text.empty())
    return Fail("holds a damaged extended image: its block says the document is stored after the "
                "program, but the file does not end with it");
  if (!extended && (image.DocLength() < 2 || image.DocLength() > kDocTextSize))
    return Fail("holds a damaged document image (document length " +
                std::to_string(image.DocLength()) + ")");
  ReaderProgram r;
  r.ok = true;
  r.blockOffset = found.offset;
  r.programSize = program.size();
  if (extended) r.storedDocument = stored.text;
  return r;
}

}  // namespace dv
