// mkdocview's --extract and --reader: the check of a reader program and the extraction of its
// document. The first four bytes are the margin and the colours, the fifth chooses the
// container, the rest is the document, given a final line end.
//
// A valid document's block, extracted and stamped again, gives the same block. The block is
// also put into a container: a whole ELF program (32 or 64 bits), which the check must accept,
// or one made hostile (cut short, the marker twice, the block outside the loaded segment,
// header fields of any value, section headers anywhere). The check reads only the file's bytes
// (the container is an allocation of exactly its size) and accepts only a container that an
// ELF walk of its own finds whole; the command line's --extract agrees with it.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "require.h"
#include "scratch_folder.h"
#include "image/document_image.h"
#include "image/document_source.h"
#include "image/extract.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "image/mkdocview_cli.h"
#include "image/reader_program.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const Bytes& b, std::size_t at, int size) {
  std::uint64_t v = 0;
  for (int i = size; i-- > 0;) v = v << 8 | b[at + i];
  return v;
}

// Field offsets of the ELF headers this target writes and walks.
struct Elf {
  int word;  // 4 or 8
  std::size_t phoff, shoff, phentsize, phnum, shentsize, shnum, headerSize;
  std::size_t pOffset, pFilesz, phSize;
  std::size_t shType, shOffset, shSize, shEntry;
};
constexpr Elf kElf32 = {4, 28, 32, 42, 44, 46, 48, 52, 4, 16, 32, 4, 16, 20, 40};
constexpr Elf kElf64 = {8, 32, 40, 54, 56, 58, 60, 64, 8, 32, 56, 4, 24, 32, 64};

constexpr std::size_t kBlockAt = 1000;

// A whole program: the ELF header, one program header for a segment that loads the whole file,
// the block at kBlockAt and some bytes after it.
Bytes Program(const dv::ImageBlock& block, const Elf& e) {
  Bytes p(kBlockAt, 0);
  p.insert(p.end(), block.begin(), block.end());
  p.insert(p.end(), 300, 0xE5);
  const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(e.word == 8 ? 2 : 1), 1, 1};
  std::copy(std::begin(ident), std::end(ident), p.begin());
  Put(p, e.phoff, e.headerSize, e.word);
  Put(p, e.phentsize, e.phSize, 2);
  Put(p, e.phnum, 1, 2);
  Put(p, e.headerSize, 1, 4);  // PT_LOAD
  Put(p, e.headerSize + e.pFilesz, p.size(), e.word);
  return p;
}

bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// The walk of this target's own: one marker in the file, a block wholly inside it and inside a
// loaded segment, every program and section header and segment inside the file.
bool WholeProgram(const Bytes& p) {
  if (p.size() < 64 || p[0] != 0x7F || p[1] != 'E' || p[2] != 'L' || p[3] != 'F' || p[5] != 1 ||
      (p[4] != 1 && p[4] != 2))
    return false;
  const std::uint8_t marker[] = {dv::kImageMarkerLength, 'Z', 'Z', 'Z', 'Z', 'Z'};
  std::size_t markers = 0, block = 0;
  for (auto it = p.begin(); (it = std::search(it, p.end(), std::begin(marker), std::end(marker))) != p.end(); ++it) {
    if (markers++ == 0) block = static_cast<std::size_t>(it - p.begin());
  }
  if (markers != 1 || block < dv::kOffsetMarkerLength) return false;
  block -= dv::kOffsetMarkerLength;
  if (!Within(block, dv::kImageSize, p.size())) return false;
  const Elf& e = p[4] == 2 ? kElf64 : kElf32;
  const std::uint64_t phoff = Get(p, e.phoff, e.word), phnum = Get(p, e.phnum, 2),
                      phentsize = Get(p, e.phentsize, 2), shoff = Get(p, e.shoff, e.word),
                      shnum = Get(p, e.shnum, 2), shentsize = Get(p, e.shentsize, 2);
  if (!Within(phoff, phnum * phentsize, p.size())) return false;
  if (shoff != 0 && !Within(shoff, shnum * shentsize, p.size())) return false;
  bool loaded = false;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const std::size_t at = phoff + i * phentsize;
    if (!Within(at, e.phSize, p.size())) return false;
    const std::uint64_t offset = Get(p, at + e.pOffset, e.word), filesz = Get(p, at + e.pFilesz, e.word);
    if (!Within(offset, filesz, p.size())) return false;
    if (Get(p, at, 4) == 1 && offset <= block && block + dv::kImageSize <= offset + filesz) loaded = true;
  }
  for (std::uint64_t i = 0; shoff != 0 && i < shnum; ++i) {
    const std::size_t at = shoff + i * shentsize;
    if (!Within(at, e.shEntry, p.size())) return false;
    if (Get(p, at + e.shType, 4) != 8 &&
        !Within(Get(p, at + e.shOffset, e.word), Get(p, at + e.shSize, e.word), p.size()))
      return false;
  }
  const std::uint64_t docLength = Get(p, block + dv::kOffsetDocLength, 2);
  return loaded && docLength >= 2 && docLength <= dv::kDocTextSize;
}

// The same container made hostile by the bytes that follow the choice.
Bytes Hostile(Bytes p, const Elf& e, std::uint8_t how, const std::uint8_t* more, std::size_t moreSize) {
  std::size_t k = 0;
  auto next = [&](int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | (k < moreSize ? more[k++] : 0);
    return v;
  };
  if (how & 2) {  // the marker again, somewhere
    const std::size_t at = next(2) % p.size();
    const std::uint8_t marker[] = {dv::kImageMarkerLength, 'Z', 'Z', 'Z', 'Z', 'Z'};
    for (std::size_t i = 0; i < sizeof marker && at + i < p.size(); ++i) p[at + i] = marker[i];
  }
  if (how & 4) Put(p, e.headerSize + e.pFilesz, next(2) % (kBlockAt + dv::kImageSize), e.word);
  if (how & 8) {  // section headers at a place and of a number the bytes say
    Put(p, e.shoff, next(2), e.word);
    Put(p, e.shentsize, next(1), 2);
    Put(p, e.shnum, next(1), 2);
  }
  if (how & 16) {  // any header field any value
    const std::size_t at = next(1) % (e.headerSize + e.phSize);
    Put(p, at, next(8), 1 + static_cast<int>(next(1) % 8));
  }
  if (how & 32) p.resize(next(2) % p.size());  // cut short anywhere
  return p;
}

const std::string& ScratchFolder() { return FuzzScratchFolder("dv_extract_fuzz"); }

// --extract on the container as a file: done exactly where the check accepts it.
void RequireCommandLineAgrees(const Bytes& container, bool ok) {
  const std::string in = ScratchFolder() + "/reader", out = ScratchFolder() + "/source.txt";
  std::ofstream(in, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(container.data()), static_cast<std::streamsize>(container.size()));
  std::filesystem::remove(out);
  std::ostringstream messages;
  const int code = dv::RunMkdocview({"--extract", in, "-o", out}, ScratchFolder(), messages, messages);
  Require(code == (ok ? 0 : 1));
  Require(std::filesystem::exists(out) == ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const dv::ImageSettings settings{static_cast<std::uint8_t>(data[0] % 81), data[1], data[2], data[3]};
  const std::uint8_t how = data[4];
  // The document is the bytes up to the first 0xFF; what follows makes the container hostile.
  const std::uint8_t* end = std::find(data + 5, data + size, 0xFF);
  Bytes doc(data + 5, end);
  if (doc.empty() || doc.back() != dv::kCodeLineEnd) doc.push_back(dv::kCodeLineEnd);
  if (dv::HasErrors(dv::CheckDocument(doc, settings.leftMargin))) return 0;
  const dv::ImageBlock block = dv::MakeImageBlock(doc, settings);
  const dv::ExtractedSource source = dv::ExtractSource(block);
  Require(source.warnings.empty());
  const dv::ConvertedDocument again = dv::ConvertDocument(source.text, dv::SourceMode::Text);
  Require(again.errors.empty());
  Require(dv::MakeImageBlock(again.bytes, source.settings) == block);

  const Elf& e = (how & 1) != 0 ? kElf32 : kElf64;
  const Bytes whole = Program(block, e);
  const Bytes container = (how & 62) == 0 ? whole
                          : Hostile(whole, e, how, end + (end < data + size), data + size - end - (end < data + size));
  const dv::ReaderProgram checked = dv::CheckReaderProgram(container);
  // A document that holds the marker itself makes even the whole program ambiguous.
  if ((how & 62) == 0 && WholeProgram(whole)) Require(checked.ok);
  if (checked.ok) {
    Require(WholeProgram(container));
    Require(checked.blockOffset + dv::kImageSize <= container.size());
  }
  if (how & 64) RequireCommandLineAgrees(container, checked.ok);
  return 0;
}
